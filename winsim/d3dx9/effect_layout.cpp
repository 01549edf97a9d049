// Building an effect's shared description from its model.
#include "d3dx9/effect_layout.h"

namespace winsim::d3dx9 {
namespace {

// Bool, int and float are the types whose values live in a storage's bytes, 4 bytes per component;
// every other type takes a text or object slot, or nothing for void.
bool IsNumeric(D3DXPARAMETER_TYPE type) { return type == D3DXPT_BOOL || type == D3DXPT_INT || type == D3DXPT_FLOAT; }

// Bytes of one element's numeric value (structs: their members').
UINT NumericBytes(const model::Parameter& p) {
  UINT one = 0;
  if (p.parameterClass == D3DXPC_STRUCT) {
    for (const model::Parameter& member : p.members) one += NumericBytes(member);
  } else if (IsNumeric(p.type)) {
    // A numeric leaf takes 4 bytes per component, and a non-numeric leaf adds 0. For example, a
    // float4x4 gives 4*4*4 = 64.
    one = p.rows * p.columns * 4;
  }
  // Elements of 0 means a single value, so it counts once. The float4x4 above declared with 3
  // elements gives 64*3 = 192 bytes.
  return one * (p.elements ? p.elements : 1);
}

// Slots of strings (or objects) in the tree.
UINT SlotCount(const model::Parameter& p, bool strings) {
  UINT one = 0;
  if (p.parameterClass == D3DXPC_STRUCT) {
    for (const model::Parameter& member : p.members) one += SlotCount(member, strings);
  } else if (!IsNumeric(p.type) && (p.type == D3DXPT_STRING) == strings && p.type != D3DXPT_VOID) {
    // A leaf counts one slot when its kind matches the one asked for: a string when `strings` is
    // true, or any other non-numeric, non-void type when it is false. A struct {string s; texture
    // t;} with 2 elements gives 2 text slots and 2 object slots.
    one = 1;
  }
  return one * (p.elements ? p.elements : 1);
}

// What D3DXPARAMETER_DESC::Bytes reports: numeric bytes, or a pointer's size per object.
UINT DescribedBytes(const model::Parameter& p, UINT elements) {
  UINT one = 0;
  if (p.parameterClass == D3DXPC_STRUCT) {
    // Each member is sized with its own element count, while the caller chooses the count for `p`
    // itself; Make passes 0 for an array element, so a float4 array of 3 reports 48 bytes and each
    // of its elements 16.
    for (const model::Parameter& member : p.members) one += DescribedBytes(member, member.elements);
  } else {
    // A non-numeric leaf reports 4 bytes, one per object.
    one = IsNumeric(p.type) ? p.rows * p.columns * 4 : 4;
  }
  return one * (elements ? elements : 1);
}

// The initial bytes of a parameter: its own value, or for a struct without one its members'
// values, repeated for every element; padded with zeros to the parameter's size.
std::vector<BYTE> InitialValue(const model::Parameter& p) {
  // A non-empty model value is taken as it stands, even for a struct, and its members' values are
  // then ignored.
  std::vector<BYTE> bytes = p.value;
  if (bytes.empty() && p.parameterClass == D3DXPC_STRUCT) {
    std::vector<BYTE> one;
    for (const model::Parameter& member : p.members) {
      const std::vector<BYTE> part = InitialValue(member);
      one.insert(one.end(), part.begin(), part.end());
    }
    // The members' concatenated values form one element, repeated per element. A struct {float a;
    // float2 b;} with 2 elements builds 12 bytes and repeats them into 24.
    for (UINT i = 0; i < (p.elements ? p.elements : 1); ++i) bytes.insert(bytes.end(), one.begin(), one.end());
  }
  // The value is padded with zeros, or cut if it is longer, to exactly the numeric size, so
  // non-numeric parameters end with no bytes.
  bytes.resize(NumericBytes(p), 0);
  return bytes;
}

// Appends to the shared layout: each Build adds one storage, then the records of its shape depth
// first, then its annotations, each annotation with a storage of its own.
class LayoutBuilder {
 public:
  explicit LayoutBuilder(EffectLayout& layout) : layout_(layout) {}

  // A top-level parameter (`shareable`: through the pool when it is shared) or an annotation,
  // with storage of its own.
  uint32_t Build(const model::Parameter& shape, bool annotation, bool shareable) {
    StorageInfo& storage = layout_.storage.emplace_back();
    storage.shape = &shape;
    // Only calls from the top level pass `shareable`, and only parameters flagged
    // D3DX_PARAMETER_SHARED go through the pool.
    storage.shareable = shareable && (shape.flags & D3DX_PARAMETER_SHARED);
    storage.bytes = InitialValue(shape);
    storage.texts.assign(SlotCount(shape, true), std::string());
    // The model's strings fill the text slots in order; extra strings are dropped and missing ones
    // stay empty, so a string array of 3 with 2 texts leaves its third slot empty.
    for (size_t i = 0; i < storage.texts.size() && i < shape.strings.size(); ++i) storage.texts[i] = shape.strings[i];
    storage.objects = SlotCount(shape, false);
    Cursor cursor;
    // A fresh cursor per storage makes every offset and slot relative to this storage alone.
    const uint32_t record = Make(shape, shape.elements, annotation, cursor);
    // Building the annotations appends to `layout_.storage` and may move it, so the `storage`
    // reference is not used past this point.
    std::vector<uint32_t> annotations = Annotations(shape.annotations);
    // The record is reached by number, not by a reference taken earlier, because Make and
    // Annotations have grown `parameters` since.
    layout_.parameters[record].annotations = std::move(annotations);
    return record;
  }

  std::vector<uint32_t> Annotations(const std::vector<model::Parameter>& annotations) {
    std::vector<uint32_t> records;
    for (const model::Parameter& annotation : annotations) records.push_back(Build(annotation, true, false));
    return records;
  }

 private:
  // Running positions in the storage being filled; Make advances them leaf by leaf in the same
  // order that InitialValue and SlotCount lay the values out.
  struct Cursor {
    size_t byte = 0;
    uint32_t text = 0, object = 0;
  };

  uint32_t Make(const model::Parameter& shape, UINT elements, bool annotation, Cursor& cursor) {
    // The index the record about to be appended will have.
    const auto number = uint32_t(layout_.parameters.size());
    {
      ParameterInfo& info = layout_.parameters.emplace_back();
      info.shape.parameterClass = shape.parameterClass;
      info.shape.type = shape.type;
      info.shape.rows = shape.rows;
      info.shape.columns = shape.columns;
      // This is the count passed in, not the shape's own: 0 for an array's element records.
      info.shape.elements = elements;
      info.shape.flags = shape.flags | (annotation ? D3DX_PARAMETER_ANNOTATION : 0);
      info.shape.bytes = DescribedBytes(shape, elements);
      info.shape.storage = layout_.storage.size() - 1;  // Build added the storage it is filling
      info.name = &shape.name;
      info.semantic = &shape.semantic;
      // The offset is taken before any child advances the cursor, so an array or struct records
      // where its first byte sits.
      info.byteOffset = cursor.byte;
    }
    // The children are made after their parent, which `number` (not a reference) still finds.
    if (elements) {
      for (UINT i = 0; i < elements; ++i) {
        // Each element is made from the same shape with no elements, so it goes on to members or a
        // leaf. For float2 a[3], record a sits at offset 0 and a[0], a[1] and a[2] at 0, 8 and 16.
        const uint32_t element = Make(shape, 0, annotation, cursor);
        layout_.parameters[number].elements.push_back(element);
      }
    } else if (shape.parameterClass == D3DXPC_STRUCT) {
      for (const model::Parameter& member : shape.members) {
        const uint32_t made = Make(member, member.elements, annotation, cursor);
        layout_.parameters[number].members.push_back(made);
      }
    } else if (IsNumeric(shape.type)) {
      // Only numeric leaves move the byte cursor, by the same 4 bytes per component that
      // NumericBytes counts.
      cursor.byte += shape.rows * shape.columns * 4;
    } else if (shape.type == D3DXPT_STRING) {
      // Text and object slots are numbered in leaf order, matching the counts that SlotCount gave.
      layout_.parameters[number].textSlot = cursor.text++;
    } else if (shape.type != D3DXPT_VOID) {
      layout_.parameters[number].objectSlot = cursor.object++;
    }
    return number;
  }

  EffectLayout& layout_;
};

}  // namespace

std::shared_ptr<const EffectLayout> BuildLayout(std::shared_ptr<const model::Effect> effect) {
  auto layout = std::make_shared<EffectLayout>();
  layout->model = std::move(effect);
  const model::Effect& model = *layout->model;
  LayoutBuilder builder(*layout);
  // Every top-level parameter is built first, so their records and storage come before any
  // technique's, pass's or function's annotations.
  for (const model::Parameter& parameter : model.parameters) layout->topLevel.push_back(builder.Build(parameter, false, true));
  // A linear search for the first top-level record of that name; it gives kNoSlot when no
  // top-level parameter has it, for example when a member's name is given.
  auto topLevelNamed = [&](const std::string& name) {
    for (uint32_t record : layout->topLevel)
      if (*layout->parameters[record].name == name) return record;
    return ParameterInfo::kNoSlot;
  };
  for (const model::Technique& technique : model.techniques) {
    TechniqueInfo t;
    t.source = &technique;
    // A technique's annotations are numbered before those of its passes.
    t.annotations = builder.Annotations(technique.annotations);
    for (const model::Pass& pass : technique.passes) {
      PassInfo p;
      p.source = &pass;
      p.annotations = builder.Annotations(pass.annotations);
      for (const model::RenderState& state : pass.renderStates)
        p.stateParameters.push_back(state.parameter.empty() ? ParameterInfo::kNoSlot : topLevelNamed(state.parameter));
      // Pass numbers count across all techniques, as indices into `layout->passes`.
      t.passes.push_back(uint32_t(layout->passes.size()));
      layout->passes.push_back(std::move(p));
    }
    layout->techniques.push_back(std::move(t));
  }
  for (const model::Function& function : model.functions) {
    FunctionInfo f;
    f.source = &function;
    f.annotations = builder.Annotations(function.annotations);
    layout->functions.push_back(std::move(f));
  }
  return layout;
}

}  // namespace winsim::d3dx9
