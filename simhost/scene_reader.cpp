// The scene file reader: JSON (comments allowed) into a Scene, with defaults for everything a
// scene leaves out and a path-naming message for everything it gets wrong.
#include "simhost/scene_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "simhost/json_node.h"
#include "simhost/mesh_shapes.h"

namespace simhost {

namespace {

// One row of a name table, mapping a scene file word to its numeric value.
struct Named {
  std::string_view name;
  int64_t value;
};

// Table lookup of a name, or failure listing the names allowed here.
int64_t Lookup(const JsonNode& node, std::string_view what, std::initializer_list<Named> table) {
  // String fails when the node is not a string, so a number where a name belongs is refused too.
  std::string text = node.String();
  for (const Named& entry : table) {
    if (entry.name == text) return entry.value;
  }
  std::string list;
  // Every allowed name goes into the message, e.g. "expected one of HAL, REF, SW" for a device
  // type.
  for (const Named& entry : table) list += (list.empty() ? "" : ", ") + std::string(entry.name);
  // Nothing is returned after this, so the function depends on Fail leaving it.
  node.Fail("unknown " + std::string(what) + " \"" + text + "\" (expected one of " + list + ")");
}

// The draw types of the hook library, by the pass names effects use for them.
DrawType ReadDrawType(const JsonNode& node) {
  // The numbers must stay equal to the DrawType enumerators, since the value is cast straight to
  // the enum.
  return static_cast<DrawType>(Lookup(node, "draw type",
                                      {{"object", 1}, {"object_ss", 2}, {"shadow", 3},
                                       {"edge", 4}, {"zplot", 5}}));
}

Vec3 ReadVec3(const JsonNode& node) {
  Vec3 v{};
  // Floats fills exactly three values, so [1, 2] or [1, 2, 3, 4] is rejected by it.
  node.Floats(v.data(), 3);
  return v;
}

Color ReadColor(const JsonNode& node) {
  // Three numbers leave alpha at 1, so [1, 0, 0] is opaque red; anything else must give all four.
  Color c{0, 0, 0, 1};
  if (node.IsArray() && node.Value().size() == 3) {
    node.Floats(c.data(), 3);
  } else {
    node.Floats(c.data(), 4);
  }
  return c;
}

// A matrix is 16 numbers row by row, or {"position": [x, y, z]} for a translation.
Matrix ReadMatrix(const JsonNode& node) {
  Matrix m = kIdentity;
  if (node.IsObject()) {
    node.ExpectObject({"position"});
    // The position form is the identity with the translation in 12..14, so {"position": [1, 2, 3]}
    // gives m[12]=1, m[13]=2, m[14]=3.
    Vec3 p = ReadVec3(node["position"]);
    m[12] = p[0];
    m[13] = p[1];
    m[14] = p[2];
  } else {
    node.Floats(m.data(), 16);
  }
  return m;
}

int32_t ReadHresult(const JsonNode& node) {
  if (node.IsNumber()) {
    // Floats such as 1.5 are refused before the range test.
    if (!node.Value().is_number_integer()) node.Fail("expected an integer HRESULT");
    int64_t v = node.Value().get<int64_t>();
    // Both signed and unsigned forms pass: -2147467259 and 2147500037 are the same 32-bit value
    // 0x80004005.
    if (v < INT32_MIN || v > int64_t(UINT32_MAX)) node.Fail("HRESULT out of range");
    // Going through uint32_t keeps the bit pattern when a large unsigned HRESULT becomes a
    // negative int32_t.
    return static_cast<int32_t>(static_cast<uint32_t>(v));
  }
  std::string text = node.String();
  // Text needs more than the two prefix characters, so "0x" alone falls through to the name table
  // and fails there.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    char* end = nullptr;
    unsigned long long v = std::strtoull(text.c_str() + 2, &end, 16);
    // strtoull must consume every character after 0x; "0x8876086C" passes, "0x12zz" and nine-digit
    // values above 0xFFFFFFFF do not.
    if (*end != '\0' || v > UINT32_MAX) node.Fail("bad hexadecimal HRESULT \"" + text + "\"");
    return static_cast<int32_t>(static_cast<uint32_t>(v));
  }
  // The named values are given as their unsigned 32-bit patterns and narrowed the same way as
  // numbers.
  return static_cast<int32_t>(static_cast<uint32_t>(Lookup(
      node, "HRESULT",
      {{"S_OK", 0},
       {"E_FAIL", 0x80004005},
       {"E_OUTOFMEMORY", 0x8007000E},
       {"E_INVALIDARG", 0x80070057},
       {"E_NOTIMPL", 0x80004001},
       {"D3DERR_INVALIDCALL", 0x8876086C},
       {"D3DERR_NOTAVAILABLE", 0x8876086A},
       {"D3DERR_OUTOFVIDEOMEMORY", 0x8876017C},
       {"D3DERR_DEVICELOST", 0x88760868},
       {"D3DERR_DEVICENOTRESET", 0x88760869},
       {"D3DERR_DRIVERINTERNALERROR", 0x88760827},
       {"D3DXERR_INVALIDDATA", 0x88760B59}})));
}

// "a.b.c.d" with four 16-bit parts, most significant first.
uint64_t ReadDriverVersion(const JsonNode& node) {
  std::string text = node.String();
  unsigned parts[4];
  char tail;
  if (std::sscanf(text.c_str(), "%u.%u.%u.%u%c", &parts[0], &parts[1], &parts[2], &parts[3],
                  &tail) != 4) {
    node.Fail("expected a driver version a.b.c.d, found \"" + text + "\"");
  }
  uint64_t v = 0;
  for (unsigned part : parts) {
    if (part > 0xFFFF) node.Fail("driver version part above 65535");
    v = (v << 16) | part;
  }
  return v;
}

// "3.0" into D3DVS_VERSION / D3DPS_VERSION form.
uint32_t ReadShaderVersion(const JsonNode& node, uint32_t prefix) {
  std::string text = node.String();
  unsigned major, minor;
  char tail;
  // As with driver versions, trailing text makes sscanf return 3 and fails.
  if (std::sscanf(text.c_str(), "%u.%u%c", &major, &minor, &tail) != 2 || major > 255 ||
      minor > 255) {
    node.Fail("expected a shader version like \"3.0\", found \"" + text + "\"");
  }
  // The prefix marks the shader kind: "3.0" with 0xFFFE0000 gives 0xFFFE0300 for vertex shaders,
  // and with 0xFFFF0000 gives 0xFFFF0300 for pixel shaders.
  return prefix | (major << 8) | minor;
}

WindowSetup ReadWindow(const JsonNode& node) {
  // ExpectObject names the keys allowed here, so a misspelt key fails instead of being ignored.
  node.ExpectObject({"size", "menuBar", "languageCommand", "language", "languageLabel",
                     "drawnWindow", "openLogWindow"});
  WindowSetup w;
  if (node.Has("size")) {
    float size[2];
    node["size"].Floats(size, 2);
    // The size is read as floats and truncated, so 640.7 becomes 640.
    w.width = static_cast<int>(size[0]);
    w.height = static_cast<int>(size[1]);
  }
  w.menuBar = node.Bool("menuBar", w.menuBar);
  w.languageCommand = node.Bool("languageCommand", w.languageCommand);
  // Japanese yields the label "English" because the label names the other language the command
  // switches to; English yields the Japanese label.
  if (node.Has("language")) {
    // The label of command 260 names the language the host would switch to. Scene texts are
    // UTF-8 while narrow literals here are code page 932, hence the bytes of "日本語".
    w.languageLabel = Lookup(node["language"], "language", {{"japanese", 0}, {"english", 1}}) == 0
                          ? "English"
                          : "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E";
  }
  // An explicit languageLabel is read after "language", so it wins when both are given.
  w.languageLabel = node.String("languageLabel", w.languageLabel);
  w.drawnWindow = node.Bool("drawnWindow", w.drawnWindow);
  w.openLogWindow = node.Bool("openLogWindow", w.openLogWindow);
  return w;
}

DeviceSetup ReadDevice(const JsonNode& node) {
  node.ExpectObject({"type", "adapter", "driverVersion", "vertexShader", "pixelShader",
                     "maxRenderTargets", "backBuffer", "multisample", "antialias"});
  DeviceSetup d;
  if (node.Has("type")) {
    // The values are the D3DDEVTYPE numbers noted on DeviceSetup::type.
    d.type = static_cast<int>(Lookup(node["type"], "device type", {{"HAL", 1}, {"REF", 2}, {"SW", 3}}));
  }
  d.adapter = node.String("adapter", d.adapter);
  if (node.Has("driverVersion")) d.driverVersion = ReadDriverVersion(node["driverVersion"]);
  if (node.Has("vertexShader")) d.vertexShaderVersion = ReadShaderVersion(node["vertexShader"], 0xFFFE0000);
  if (node.Has("pixelShader")) d.pixelShaderVersion = ReadShaderVersion(node["pixelShader"], 0xFFFF0000);
  d.maxRenderTargets = node.Unsigned("maxRenderTargets", d.maxRenderTargets);
  if (node.Has("backBuffer")) {
    JsonNode size = node["backBuffer"];
    if (size.Size() != 2) size.Fail("expected [width, height]");
    d.backBufferWidth = size.At(0).Unsigned();
    d.backBufferHeight = size.At(1).Unsigned();
    // Each width and height is read as unsigned, and zero is refused because the host creates a
    // buffer of this size.
    if (d.backBufferWidth == 0 || d.backBufferHeight == 0) size.Fail("the back buffer needs a size");
  }
  d.multisample = node.Unsigned("multisample", d.multisample);
  // The default 0 passes, so node["multisample"] is only reached when the key was given; 1 is no
  // valid sample count, so it is refused along with anything above 16.
  if (d.multisample == 1 || d.multisample > 16) node["multisample"].Fail("expected 0 or a sample count 2..16");
  d.antialias = node.Bool("antialias", d.antialias);
  return d;
}

Viewport ReadViewport(const JsonNode& node) {
  node.ExpectObject({"x", "y", "width", "height", "minZ", "maxZ"});
  Viewport v;
  v.x = node.Unsigned("x", v.x);
  v.y = node.Unsigned("y", v.y);
  // A width or height left at 0 stands for the back buffer's size, as Viewport documents.
  v.width = node.Unsigned("width", v.width);
  v.height = node.Unsigned("height", v.height);
  v.minZ = node.Float("minZ", v.minZ);
  v.maxZ = node.Float("maxZ", v.maxZ);
  return v;
}

// The keys a camera or light object gives, on top of `c` (the defaults, or the current one).
Camera ReadCamera(const JsonNode& node, Camera c = {}) {
  node.ExpectObject({"eye", "at", "up", "fov", "near", "far"});
  if (node.Has("eye")) c.eye = ReadVec3(node["eye"]);
  if (node.Has("at")) c.at = ReadVec3(node["at"]);
  if (node.Has("up")) c.up = ReadVec3(node["up"]);
  c.fovDegrees = node.Float("fov", c.fovDegrees);
  c.nearZ = node.Float("near", c.nearZ);
  c.farZ = node.Float("far", c.farZ);
  // The checks run on the merged values; the key's node is only reached when the key was given,
  // since the defaults and the current camera already passed.
  if (c.fovDegrees <= 0 || c.fovDegrees >= 180) node["fov"].Fail("expected degrees between 0 and 180");
  // A step giving only near: 2000 fails against an inherited far of 1000.
  if (c.nearZ <= 0 || c.farZ <= c.nearZ) node.Fail("expected 0 < near < far");
  return c;
}

// As with cameras, `l` lets a step change only the keys it names; light values get no range check.
Light ReadLight(const JsonNode& node, Light l = {}) {
  node.ExpectObject({"direction", "diffuse", "ambient", "specular"});
  if (node.Has("direction")) l.direction = ReadVec3(node["direction"]);
  if (node.Has("diffuse")) l.diffuse = ReadColor(node["diffuse"]);
  if (node.Has("ambient")) l.ambient = ReadColor(node["ambient"]);
  if (node.Has("specular")) l.specular = ReadColor(node["specular"]);
  return l;
}

Material ReadMaterial(const JsonNode& node) {
  node.ExpectObject({"diffuse", "ambient", "specular", "emissive", "power", "texture", "sphere"});
  Material m;
  if (node.Has("diffuse")) m.diffuse = ReadColor(node["diffuse"]);
  if (node.Has("ambient")) m.ambient = ReadColor(node["ambient"]);
  if (node.Has("specular")) m.specular = ReadColor(node["specular"]);
  if (node.Has("emissive")) m.emissive = ReadColor(node["emissive"]);
  m.power = node.Float("power", m.power);
  // Texture and sphere file names stay as written; the host resolves relative ones beside the
  // model file.
  m.texture = node.String("texture", m.texture);
  m.sphere = node.String("sphere", m.sphere);
  return m;
}

Subset ReadSubset(const JsonNode& node) {
  node.ExpectObject({"material", "draws", "sphereMode", "toon", "hostEffect", "edgeColor", "toonColor"});
  Subset s;
  if (node.Has("material")) s.material = ReadMaterial(node["material"]);
  if (node.Has("draws")) {
    JsonNode draws = node["draws"];
    // A given "draws" replaces the default list and may leave it empty, so the subset takes part
    // in no draw.
    s.draws.clear();
    for (size_t i = 0; i < draws.Size(); ++i) s.draws.push_back(ReadDrawType(draws.At(i)));
  }
  // sphereMode is taken as any integer, with no check for the 0..2 range Subset names.
  s.sphereMode = node.Int("sphereMode", s.sphereMode);
  s.toon = node.Bool("toon", s.toon);
  s.hostEffect = node.Bool("hostEffect", s.hostEffect);
  if (node.Has("edgeColor")) s.edgeColor = ReadColor(node["edgeColor"]);
  if (node.Has("toonColor")) s.toonColor = ReadColor(node["toonColor"]);
  return s;
}

// "subsets" is a list of subsets or a count of default ones; absent, the object has one.
std::vector<Subset> ReadSubsets(const JsonNode& object) {
  if (!object.Has("subsets")) return {Subset{}};
  JsonNode node = object["subsets"];
  std::vector<Subset> subsets;
  // A count gives default subsets, e.g. "subsets": 3 makes three plain ones and 0 makes none.
  if (node.IsNumber()) {
    int count = node.Int();
    if (count < 0 || count > 4096) node.Fail("expected a subset count from 0 to 4096");
    subsets.resize(static_cast<size_t>(count));
  } else {
    // Size is relied on to fail when "subsets" is neither a number nor an array.
    for (size_t i = 0; i < node.Size(); ++i) subsets.push_back(ReadSubset(node.At(i)));
  }
  return subsets;
}

// "mesh": a built-in shape and its sizes, e.g. { "shape": "sphere", "radius": 4 }, or a mesh
// file, e.g. { "file": "meshes/chair.obj", "scale": 2 }.
Shape ReadShape(const JsonNode& node) {
  Shape shape;
  // A file mesh returns early, so radius, tube or size next to "file" fail in ExpectObject.
  if (node.Has("file")) {
    node.ExpectObject({"file", "scale", "position"});
    shape.kind = ShapeKind::File;
    shape.file = node["file"].String();
    if (shape.file.empty()) node["file"].Fail("expected a mesh file's name");
    // Path is the key's JSON path, kept so ReadMeshFiles can name it when the file cannot be read.
    shape.fileKey = node["file"].Path();
    shape.scale = node.Float("scale", 1);
    // The negated comparison also catches NaN, which fails every comparison.
    if (!(shape.scale > 0) || !std::isfinite(shape.scale)) node["scale"].Fail("expected a scale greater than 0");
    if (node.Has("position")) shape.position = ReadVec3(node["position"]);
    return shape;
  }
  // The enumerator values themselves are the table, so None and File cannot be chosen here.
  shape.kind = static_cast<ShapeKind>(Lookup(node["shape"], "shape",
                                             {{"sphere", int(ShapeKind::Sphere)}, {"torus", int(ShapeKind::Torus)},
                                              {"box", int(ShapeKind::Box)}, {"plane", int(ShapeKind::Plane)}}));
  // Each shape allows only its own size keys; plane and box share "size".
  switch (shape.kind) {
    case ShapeKind::Sphere: node.ExpectObject({"shape", "radius", "position"}); break;
    case ShapeKind::Torus: node.ExpectObject({"shape", "radius", "tube", "position"}); break;
    default: node.ExpectObject({"shape", "size", "position"}); break;
  }
  // Fallbacks come from Shape's defaults, and since ExpectObject already limited the keys, radius
  // and tube keep them for shapes that do not use them.
  auto positive = [&](std::string_view key, float fallback) {
    const float value = node.Float(key, fallback);
    if (!(value > 0) || !std::isfinite(value)) node[key].Fail("expected a size greater than 0");
    return value;
  };
  shape.radius = positive("radius", shape.radius);
  shape.tube = positive("tube", shape.tube);
  if (node.Has("size")) {
    // A box's [x, y, z]; a plane's [x, z].
    const size_t count = shape.kind == ShapeKind::Plane ? 2 : 3;
    float size[3] = {1, 1, 1};
    node["size"].Floats(size, count);
    for (size_t i = 0; i < count; ++i)
      if (!(size[i] > 0) || !std::isfinite(size[i])) node["size"].Fail("expected sizes greater than 0");
    shape.size = count == 2 ? Vec3{size[0], 0, size[1]} : Vec3{size[0], size[1], size[2]};
  }
  if (node.Has("position")) shape.position = ReadVec3(node["position"]);
  return shape;
}

// The two kinds share most keys; models alone take bones and morphs, accessories alone take world
// and the x to tr settings.
SceneObject ReadObject(const JsonNode& node, ObjectKind kind, int defaultOrder) {
  if (kind == ObjectKind::Model) {
    node.ExpectObject({"id", "file", "order", "shown", "subsets", "mesh", "bones", "morphs"});
  } else {
    node.ExpectObject({"id", "file", "order", "shown", "subsets", "mesh", "world",
                       "x", "y", "z", "rx", "ry", "rz", "si", "tr"});
  }
  SceneObject o;
  o.kind = kind;
  // The id is required; its uniqueness is checked later against the whole scene by CheckUniqueIds,
  // and created objects by ReadRoot.
  o.id = node["id"].Int();
  o.file = node["file"].String();
  if (o.file.empty()) node["file"].Fail("an object needs a file name");
  // The default order is the object's position in the scene counting from 1.
  o.order = node.Int("order", defaultOrder);
  o.shown = node.Bool("shown", o.shown);
  o.subsets = ReadSubsets(node);
  if (node.Has("mesh")) o.shape = ReadShape(node["mesh"]);
  if (kind == ObjectKind::Model) {
    if (node.Has("bones")) {
      JsonNode bones = node["bones"];
      for (size_t i = 0; i < bones.Size(); ++i) {
        JsonNode b = bones.At(i);
        b.ExpectObject({"name", "world"});
        Bone bone;
        // Bone names are not checked for duplicates; a bone step then finds the first of a name.
        bone.name = b["name"].String();
        if (b.Has("world")) bone.world = ReadMatrix(b["world"]);
        o.bones.push_back(std::move(bone));
      }
    }
    if (node.Has("morphs")) {
      JsonNode morphs = node["morphs"];
      for (size_t i = 0; i < morphs.Size(); ++i) {
        JsonNode m = morphs.At(i);
        m.ExpectObject({"name", "value"});
        // The morph's starting value defaults to 0.
        o.morphs.push_back({m["name"].String(), m.Float("value", 0)});
      }
    }
  } else {
    if (node.Has("world")) o.world = ReadMatrix(node["world"]);
    o.x = node.Float("x", o.x);
    o.y = node.Float("y", o.y);
    o.z = node.Float("z", o.z);
    o.rx = node.Float("rx", o.rx);
    o.ry = node.Float("ry", o.ry);
    o.rz = node.Float("rz", o.rz);
    o.si = node.Float("si", o.si);
    o.tr = node.Float("tr", o.tr);
  }
  return o;
}

int ReadCommand(const JsonNode& node) {
  if (node.IsNumber()) {
    int command = node.Int();
    // Numbers are limited to a WM_COMMAND identifier's 16 bits; names map to the host's menu
    // commands.
    if (command < 0 || command > 0xFFFF) node.Fail("a command is a 16-bit number");
    return command;
  }
  return static_cast<int>(Lookup(node, "command",
                                 {{"autoReload", 40001}, {"logWindow", 40002}, {"about", 40003},
                                  {"reloadAll", 40004}, {"effectMapping", 40005},
                                  {"enableEffect", 40006}, {"language", 260}}));
}

uint32_t ReadKey(const JsonNode& node) {
  if (node.IsNumber()) {
    uint32_t key = node.Unsigned();
    // 0 and 255 lie outside the accepted virtual key range.
    if (key == 0 || key > 0xFE) node.Fail("a virtual key is from 1 to 254");
    return key;
  }
  std::string text = node.String();
  // Only capital letters and digits stand for themselves, e.g. "A" gives 0x41; "a" is looked up in
  // the table and fails.
  if (text.size() == 1 && ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= '0' && text[0] <= '9'))) {
    return static_cast<uint8_t>(text[0]);
  }
  return static_cast<uint32_t>(Lookup(node, "key",
                                      {{"Backspace", 0x08}, {"Tab", 0x09}, {"Enter", 0x0D},
                                       {"Escape", 0x1B}, {"Space", 0x20}, {"Left", 0x25},
                                       {"Up", 0x26}, {"Right", 0x27}, {"Down", 0x28},
                                       {"Delete", 0x2E}, {"F1", 0x70}, {"F5", 0x74}}));
}

std::vector<uint32_t> ReadMouseMessages(const JsonNode& node) {
  constexpr uint32_t kMove = 0x200, kLDown = 0x201, kLUp = 0x202, kRDown = 0x204, kRUp = 0x205,
                     kMDown = 0x207, kMUp = 0x208;
  // The negative entries mark the click names that send two messages; single messages carry their
  // WM_ identifier.
  int64_t code = Lookup(node, "mouse message",
                        {{"move", kMove}, {"ldown", kLDown}, {"lup", kLUp}, {"ldouble", 0x203},
                         {"rdown", kRDown}, {"rup", kRUp}, {"rdouble", 0x206},
                         {"mdown", kMDown}, {"mup", kMUp}, {"mdouble", 0x209},
                         {"click", -1}, {"rclick", -2}, {"mclick", -3}});
  switch (code) {
    // "click" sends the left button down then up, 0x201 then 0x202.
    case -1: return {kLDown, kLUp};
    case -2: return {kRDown, kRUp};
    case -3: return {kMDown, kMUp};
    default: return {static_cast<uint32_t>(code)};
  }
}

// What the timeline has made of the scene up to a step: the camera and light steps change, and
// the objects alive with what steps may name of them.
struct TimelineState {
  // The camera and light so far, so the next step of that kind can leave keys out.
  Camera camera;
  Light light;
  // Pointers into scene.objects and into the CreateStep objects stored in scene.timeline; neither
  // vector may reallocate while this map is in use.
  std::map<int, const SceneObject*> alive;
};

// The object `id` names in a step, which must be alive and of `kind`.
const SceneObject& AliveObject(const JsonNode& node, const TimelineState& state, int id, ObjectKind kind) {
  auto it = state.alive.find(id);
  // An id deleted by an earlier step is no longer in the map, so naming it fails here.
  if (it == state.alive.end()) node.Fail("no object with id " + std::to_string(id));
  if (it->second->kind != kind) {
    node.Fail("object " + std::to_string(id) + " is no " + (kind == ObjectKind::Model ? "model" : "accessory"));
  }
  return *it->second;
}

// A step that changes a model's bone or morph: the model and the name must exist.
template <class Step, class Item>
Step ReadModelItemStep(const JsonNode& node, const TimelineState& state, const char* action, const char* valueKey,
                       const std::vector<Item>& (*items)(const SceneObject&)) {
  // ExpectObject allows only the action key, "model" and the value key, so a step such as {"bone":
  // "arm", "model": 1, "world": ...} names one item.
  node.ExpectObject({action, "model", valueKey});
  Step step;
  step.name = node[action].String();
  step.model = node["model"].Int();
  const SceneObject& model = AliveObject(node["model"], state, step.model, ObjectKind::Model);
  // `items` picks the list to search, BonesOf or MorphsOf, which lets one template check both step
  // kinds; Item is deduced from that function's return type.
  const auto& list = items(model);
  // The name only has to exist; the step keeps the name, not an index, and later code takes the
  // first match.
  if (std::none_of(list.begin(), list.end(), [&](const Item& item) { return item.name == step.name; })) {
    node[action].Fail("model " + std::to_string(step.model) + " has no " + action + " \"" + step.name + "\"");
  }
  return step;
}

// Plain functions rather than lambdas, so they convert to the function pointer ReadModelItemStep
// takes.
const std::vector<Bone>& BonesOf(const SceneObject& o) { return o.bones; }
const std::vector<Morph>& MorphsOf(const SceneObject& o) { return o.morphs; }

AccessoryStep ReadAccessoryStep(const JsonNode& node, const TimelineState& state) {
  node.ExpectObject({"accessory", "world", "x", "y", "z", "rx", "ry", "rz", "si", "tr"});
  AccessoryStep a;
  a.id = node["accessory"].Int();
  // Only the check matters here; the returned object is not used.
  AliveObject(node["accessory"], state, a.id, ObjectKind::Accessory);
  if (node.Has("world")) a.world = ReadMatrix(node["world"]);
  // Each key pairs with a pointer to its optional member, so the loop can fill x to tr without
  // eight separate statements.
  const std::pair<const char*, std::optional<float> AccessoryStep::*> settings[] = {
      {"x", &AccessoryStep::x},   {"y", &AccessoryStep::y},   {"z", &AccessoryStep::z},   {"rx", &AccessoryStep::rx},
      {"ry", &AccessoryStep::ry}, {"rz", &AccessoryStep::rz}, {"si", &AccessoryStep::si}, {"tr", &AccessoryStep::tr}};
  bool any = a.world.has_value();
  for (const auto& [key, field] : settings) {
    if (!node.Has(key)) continue;
    a.*field = node[key].Float();
    any = true;
  }
  // A step with only "accessory" would change nothing, so it is refused.
  if (!any) node.Fail("an accessory step changes its world or one of x, y, z, rx, ry, rz, si, tr");
  return a;
}

DialogRow ReadDialogRow(const JsonNode& node) {
  DialogRow row;
  // A row is a number (its index), an object with "object" and optional "subset", or a plain
  // string naming the object.
  if (node.IsNumber()) {
    row.index = node.Int();
    if (row.index < 0) node.Fail("a row index is not negative");
  } else if (node.IsObject()) {
    node.ExpectObject({"object", "subset"});
    row.object = node["object"].String();
    row.subset = node.Int("subset", row.subset);
    // The Has test is needed because the default -1 means that no subset is named.
    if (node.Has("subset") && row.subset < 0) node["subset"].Fail("a subset number is not negative");
  } else {
    row.object = node.String();
  }
  return row;
}

int ReadDialogControl(const JsonNode& node) {
  // Numbers are used as control ids unchecked; names map to the dialog's control ids.
  if (node.IsNumber()) return node.Int();
  return static_cast<int>(Lookup(node, "control",
                                 {{"setEffect", 1007}, {"removeEffect", 1008}, {"hide", 1011}, {"ok", 1},
                                  {"cancel", 2}, {"apply", 1005}}));
}

int ReadDialogCommand(const JsonNode& node) {
  // A numeric item is taken as is, and "none" (0) stands for dismissing a popup menu.
  if (node.IsNumber()) return node.Int();
  return static_cast<int>(Lookup(node, "menu item",
                                 {{"open", 40009}, {"save", 40010}, {"close", 40011}, {"setEffect", 40007},
                                  {"removeEffect", 40012}, {"hide", 40013}, {"resetDefault", 40008},
                                  {"subsets", 40006}, {"none", 0}}));
}

// {"mappingDialog": action, ...the action's keys}
MappingDialogStep ReadMappingDialog(const JsonNode& node) {
  MappingDialogStep d;
  // The enumerators' own values form the table, so a new DialogAction needs an entry here as well.
  d.action = static_cast<DialogAction>(
      Lookup(node["mappingDialog"], "dialog action",
             {{"open", int(DialogAction::Open)}, {"show", int(DialogAction::Show)}, {"tab", int(DialogAction::Tab)},
              {"select", int(DialogAction::Select)}, {"click", int(DialogAction::Click)},
              {"menu", int(DialogAction::Menu)}, {"doubleClick", int(DialogAction::DoubleClick)},
              {"rightClick", int(DialogAction::RightClick)}, {"key", int(DialogAction::Key)},
              {"drop", int(DialogAction::Drop)}, {"answer", int(DialogAction::Answer)},
              {"close", int(DialogAction::Close)}}));
  switch (d.action) {
    case DialogAction::Open:
    case DialogAction::Show:
      node.ExpectObject({"mappingDialog"});
      break;
    case DialogAction::Tab:
      node.ExpectObject({"mappingDialog", "tab"});
      // A numeric tab is kept as its decimal text, so 1 and "1" give the same step.
      d.tab = node["tab"].IsNumber() ? std::to_string(node["tab"].Int()) : node["tab"].String();
      break;
    case DialogAction::Select: {
      node.ExpectObject({"mappingDialog", "rows", "add"});
      JsonNode rows = node["rows"];
      // Size fails when "rows" is no array; an empty array is refused separately.
      if (rows.Size() == 0) rows.Fail("select at least one row");
      for (size_t i = 0; i < rows.Size(); ++i) d.rows.push_back(ReadDialogRow(rows.At(i)));
      d.add = node.Bool("add", d.add);
      break;
    }
    case DialogAction::Click:
      node.ExpectObject({"mappingDialog", "control"});
      d.control = ReadDialogControl(node["control"]);
      break;
    case DialogAction::Menu:
      node.ExpectObject({"mappingDialog", "item"});
      d.command = ReadDialogCommand(node["item"]);
      break;
    case DialogAction::DoubleClick:
      node.ExpectObject({"mappingDialog", "row"});
      // Double and right clicks take one "row", stored as the single element of rows.
      d.rows.push_back(ReadDialogRow(node["row"]));
      break;
    case DialogAction::RightClick:
      node.ExpectObject({"mappingDialog", "row", "choose"});
      d.rows.push_back(ReadDialogRow(node["row"]));
      if (node.Has("choose")) d.command = ReadDialogCommand(node["choose"]);
      break;
    case DialogAction::Key:
      // "press", since "key" is a step of its own.
      node.ExpectObject({"mappingDialog", "press"});
      d.key = ReadKey(node["press"]);
      break;
    case DialogAction::Drop: {
      node.ExpectObject({"mappingDialog", "files"});
      JsonNode files = node["files"];
      for (size_t i = 0; i < files.Size(); ++i) d.files.push_back(files.At(i).String());
      // The empty check runs after the loop, so a non-array fails in Size first.
      if (d.files.empty()) files.Fail("drop at least one file");
      break;
    }
    case DialogAction::Answer:
      node.ExpectObject({"mappingDialog", "file", "cancel", "replace"});
      // Exactly one of the two is needed: a file with cancel true, or neither, fails; cancel false
      // with a file passes.
      if (node.Has("file") == node.Bool("cancel", false)) node.Fail("answer with a \"file\" or with \"cancel\": true");
      if (node.Has("file")) d.file = node["file"].String();
      d.replace = node.Bool("replace", d.replace);
      break;
    case DialogAction::Close:
      node.ExpectObject({"mappingDialog", "by"});
      d.closeBy = "ok";
      if (node.Has("by")) {
        // The lookup only validates the name; the text itself is stored.
        Lookup(node["by"], "way to close", {{"ok", 0}, {"cancel", 1}, {"closeBox", 2}});
        d.closeBy = node["by"].String();
      }
      break;
  }
  return d;
}

// One timeline step: an object with exactly one action key and that action's own keys.
StepAction ReadStep(const JsonNode& node, const Scene& scene, TimelineState& state, const SceneChecks& checks) {
  if (!node.IsObject()) node.Fail("expected an object with one action key");
  // Every name is tested, so a step with two action keys fails instead of taking the first.
  static const char* const kActions[] = {"frames", "mouse",     "command", "openLogWindow", "key",
                                         "resetDevice", "createModel", "createAccessory", "delete",
                                         "fault", "advanceClock", "show", "hide", "viewport", "camera",
                                         "light", "bone", "morph", "accessory", "touchFile", "deleteFile",
                                         "mappingDialog"};
  std::string action;
  for (const char* name : kActions) {
    if (!node.Has(name)) continue;
    if (!action.empty()) node.Fail("two actions in one step: " + action + " and " + name);
    action = name;
  }
  if (action.empty()) {
    std::string list;
    for (const char* name : kActions) list += (list.empty() ? "" : ", ") + std::string(name);
    node.Fail("a step needs one action key (" + list + ")");
  }

  if (action == "frames") {
    node.ExpectObject({"frames", "clockStepMs", "time", "timeStep", "editMode"});
    FramesStep f;
    // A count of 0 is allowed.
    f.count = node["frames"].Int();
    if (f.count < 0) node["frames"].Fail("a frame count is not negative");
    // The other keys stay unset when absent, so FramesStep's documented defaults apply later.
    f.clockStepMs = node.Unsigned("clockStepMs", f.clockStepMs);
    if (node.Has("time")) f.time = node["time"].Float();
    if (node.Has("timeStep")) f.timeStep = node["timeStep"].Float();
    if (node.Has("editMode")) f.editMode = node["editMode"].Bool();
    return f;
  }
  if (action == "mouse") {
    node.ExpectObject({"mouse", "x", "y", "window"});
    MouseStep m;
    m.messages = ReadMouseMessages(node["mouse"]);
    m.x = node["x"].Int();
    m.y = node["y"].Int();
    // Negative: left of or above the window, as a drag that captured the mouse reports them.
    if (m.x < -32768 || m.x > 32767 || m.y < -32768 || m.y > 32767) {
      node.Fail("x and y are client pixels -32768..32767");
    }
    if (node.Has("window")) {
      m.window = Lookup(node["window"], "window", {{"main", 0}, {"drawn", 1}}) == 0
                     ? MouseWindow::Main
                     : MouseWindow::Drawn;
      // A drawn-window target needs window.drawnWindow, which ReadRoot reads before the timeline.
      if (m.window == MouseWindow::Drawn && !scene.window.drawnWindow) {
        node["window"].Fail("the scene has no drawn window (window.drawnWindow)");
      }
    }
    return m;
  }
  if (action == "command") {
    node.ExpectObject({"command"});
    return CommandStep{ReadCommand(node["command"])};
  }
  if (action == "openLogWindow") {
    node.ExpectObject({"openLogWindow"});
    if (!node["openLogWindow"].Bool()) node["openLogWindow"].Fail("expected true");
    // The openLogWindow step is shorthand for command 40002; only true is accepted.
    return CommandStep{40002};
  }
  if (action == "key") {
    node.ExpectObject({"key"});
    return KeyStep{ReadKey(node["key"])};
  }
  if (action == "resetDevice") {
    node.ExpectObject({"resetDevice", "backBuffer"});
    // As with openLogWindow, only true is accepted.
    if (!node["resetDevice"].Bool()) node["resetDevice"].Fail("expected true");
    ResetDeviceStep r;
    if (node.Has("backBuffer")) {
      JsonNode size = node["backBuffer"];
      if (size.Size() != 2) size.Fail("expected [width, height]");
      // Unlike the device's back buffer, a zero size is not refused here.
      r.width = size.At(0).Unsigned();
      r.height = size.At(1).Unsigned();
    }
    return r;
  }
  if (action == "createModel" || action == "createAccessory") {
    // Both keys are allowed, but two actions were already refused above, so only one is present.
    node.ExpectObject({"createModel", "createAccessory"});
    ObjectKind kind = action == "createModel" ? ObjectKind::Model : ObjectKind::Accessory;
    // The default order counts only the initial objects, so every created object without an order
    // gets the same number.
    return CreateStep{ReadObject(node[action], kind, static_cast<int>(scene.objects.size()) + 1)};
  }
  if (action == "delete") {
    node.ExpectObject({"delete"});
    // Whether the id is alive is checked by ReadRoot after this returns.
    return DeleteStep{node["delete"].Int()};
  }
  if (action == "fault") {
    node.ExpectObject({"fault", "nth", "hr"});
    FaultStep f;
    f.method = node["fault"].String();
    // A misspelt name would never fire, and the failure the scene is about would go untested.
    if (checks.isFaultMethod && !checks.isFaultMethod(f.method)) {
      node["fault"].Fail("unknown method \"" + f.method +
                         "\" (expected a method or function winsim can fail, e.g. "
                         "\"IDirect3DDevice9::CreateRenderTarget\" or \"D3DXCreateEffectPool\")");
    }
    f.nth = node.Int("nth", f.nth);
    if (f.nth < 1) node["nth"].Fail("nth counts from 1 (the next call)");
    // A missing hr defaults to 0x80004005, the E_FAIL of the name table.
    f.hr = node.Has("hr") ? ReadHresult(node["hr"]) : static_cast<int32_t>(0x80004005);
    return f;
  }
  if (action == "advanceClock") {
    node.ExpectObject({"advanceClock"});
    return ClockStep{node["advanceClock"].Unsigned()};
  }
  if (action == "viewport") {
    node.ExpectObject({"viewport"});
    return ViewportStep{ReadViewport(node["viewport"])};
  }
  if (action == "camera") {
    node.ExpectObject({"camera"});
    // The merged camera is stored back, so the next camera step starts from it.
    state.camera = ReadCamera(node["camera"], state.camera);
    return CameraStep{state.camera};
  }
  if (action == "light") {
    node.ExpectObject({"light"});
    state.light = ReadLight(node["light"], state.light);
    return LightStep{state.light};
  }
  if (action == "bone") {
    BoneStep b = ReadModelItemStep<BoneStep>(node, state, "bone", "world", BonesOf);
    // The value key is required: a bone step without "world" fails in node["world"].
    b.world = ReadMatrix(node["world"]);
    return b;
  }
  if (action == "morph") {
    MorphStep m = ReadModelItemStep<MorphStep>(node, state, "morph", "value", MorphsOf);
    // Likewise "value" is required for a morph step.
    m.value = node["value"].Float();
    return m;
  }
  if (action == "accessory") return ReadAccessoryStep(node, state);
  if (action == "touchFile") {
    node.ExpectObject({"touchFile", "text"});
    TouchFileStep t{node["touchFile"].String(), std::nullopt};
    // Without "text" the optional stays empty; a given empty string is kept as new text.
    if (node.Has("text")) t.text = node["text"].String();
    return t;
  }
  if (action == "deleteFile") {
    node.ExpectObject({"deleteFile"});
    return DeleteFileStep{node["deleteFile"].String()};
  }
  if (action == "mappingDialog") return ReadMappingDialog(node);
  // Only show and hide are left; which of them was given decides `shown`.
  node.ExpectObject({"show", "hide"});
  return ShowStep{node[action].Int(), action == "show"};
}

void CheckUniqueIds(const Scene& scene, const JsonNode& root) {
  // Each id maps to the JSON path of its first use, to name both places in the message.
  std::map<int, std::string> seen;
  size_t models = 0, accessories = 0;
  for (const SceneObject& o : scene.objects) {
    // Objects are models then accessories, so separate counters rebuild each object's index in its
    // own list.
    std::string where = o.kind == ObjectKind::Model
                            ? "models[" + std::to_string(models++) + "].id"
                            : "accessories[" + std::to_string(accessories++) + "].id";
    auto [it, inserted] = seen.emplace(o.id, where);
    if (!inserted) {
      // The node is built for its path only, so the message points at the later of the two ids.
      JsonNode(root.Value(), where).Fail("id " + std::to_string(o.id) + " is already used by " + it->second);
    }
  }
}

void ReadRoot(const JsonNode& root, Scene& scene, const SceneChecks& checks) {
  root.ExpectObject({"window", "device", "viewport", "camera", "light", "hostEffect", "repeatScene", "models",
                     "accessories", "timeline"});
  if (root.Has("window")) scene.window = ReadWindow(root["window"]);
  if (root.Has("device")) scene.device = ReadDevice(root["device"]);
  if (root.Has("viewport")) scene.viewport = ReadViewport(root["viewport"]);
  if (root.Has("camera")) scene.camera = ReadCamera(root["camera"]);
  if (root.Has("light")) scene.light = ReadLight(root["light"]);
  scene.hostEffect = root.Bool("hostEffect", scene.hostEffect);
  scene.repeatScene = root.Bool("repeatScene", scene.repeatScene);
  // Models are read before accessories, which sets their order in scene.objects and their default
  // order numbers.
  for (const char* list : {"models", "accessories"}) {
    if (!root.Has(list)) continue;
    JsonNode objects = root[list];
    ObjectKind kind = std::string_view(list) == "models" ? ObjectKind::Model : ObjectKind::Accessory;
    for (size_t i = 0; i < objects.Size(); ++i) {
      int defaultOrder = static_cast<int>(scene.objects.size()) + 1;
      scene.objects.push_back(ReadObject(objects.At(i), kind, defaultOrder));
    }
  }
  // Duplicate ids among the initial objects are refused before the timeline reads them into the
  // alive map.
  CheckUniqueIds(scene, root);
  if (root.Has("timeline")) {
    // The ids alive at each step: creating a live id or naming an unknown one is an error.
    TimelineState state{scene.camera, scene.light, {}};
    // These pointers stay valid because scene.objects is not changed after this point.
    for (const SceneObject& o : scene.objects) state.alive[o.id] = &o;
    JsonNode timeline = root["timeline"];
    scene.timeline.reserve(timeline.Size());  // created objects are pointed at while reading
    for (size_t i = 0; i < timeline.Size(); ++i) {
      JsonNode step = timeline.At(i);
      // Bone, morph and accessory steps are checked against `state` inside ReadStep; delete, show
      // and create are checked below.
      StepAction action = ReadStep(step, scene, state, checks);
      if (auto* remove = std::get_if<DeleteStep>(&action)) {
        // Deleting removes the id, so later steps naming it fail and a later create may use it
        // again.
        if (state.alive.erase(remove->id) == 0) step.Fail("no object with id " + std::to_string(remove->id));
      } else if (auto* show = std::get_if<ShowStep>(&action)) {
        if (!state.alive.count(show->id)) step.Fail("no object with id " + std::to_string(show->id));
      } else if (auto* create = std::get_if<CreateStep>(&action)) {
        if (state.alive.count(create->object.id)) {
          step.Fail("id " + std::to_string(create->object.id) + " is already alive");
        }
      }
      // The step is stored before its object enters the map, so the pointer refers to the copy in
      // scene.timeline.
      scene.timeline.push_back({step.Path(), std::move(action)});
      if (auto* created = std::get_if<CreateStep>(&scene.timeline.back().action)) {
        state.alive[created->object.id] = &created->object;
      }
    }
  }
}

}  // namespace

// Every mesh file the scene names (its objects' and those its timeline creates) read by the host,
// relative to the scene's folder; a file that cannot be read fails the scene, naming its key.
void ReadMeshFiles(Scene& scene, const SceneChecks& checks) {
  auto read = [&](SceneObject& object) {
    Shape& shape = object.shape;
    // Built-in shapes and the placeholder need no file.
    if (shape.kind != ShapeKind::File) return;
    if (!checks.readMeshFile) throw JsonPathError(shape.fileKey + ": this host reads no mesh files");
    // Relative names resolve against the scene's folder, which ReadSceneText made absolute.
    const std::filesystem::path path = std::filesystem::path(scene.folder) / shape.file;
    std::string why;
    shape.fileMesh = checks.readMeshFile(path.lexically_normal().string(), why);
    if (!shape.fileMesh) throw JsonPathError(shape.fileKey + ": cannot read the mesh file \"" + shape.file + "\": " + why);
    // Each subset draws one of the file's materials (the last also those after it).
    const size_t materials = shape.fileMesh->subsets.size();
    // A file may have more materials than the object has subsets; e.g. 3 materials and 2 subsets
    // pass, while 1 material and 2 subsets fail.
    if (materials < object.subsets.size()) {
      throw JsonPathError(shape.fileKey + ": the mesh file \"" + shape.file + "\" has " + std::to_string(materials) +
                          " material(s), fewer than the object's " + std::to_string(object.subsets.size()) + " subsets");
    }
  };
  // Objects created by timeline steps are read as well, so a missing file fails the scene before
  // the run starts.
  for (SceneObject& object : scene.objects) read(object);
  for (TimelineStep& step : scene.timeline) {
    if (auto* create = std::get_if<CreateStep>(&step.action)) read(create->object);
  }
}

bool ReadSceneText(std::string_view json, const std::string& folder, Scene& scene,
                   std::string& error, const SceneChecks& checks) {
  // The scene is reset first so nothing from an earlier read remains.
  scene = Scene{};
  // Absolute, so that files named later in the run do not depend on the current directory,
  // which a file dialog of the plug-in may change.
  scene.folder = std::filesystem::absolute(folder).lexically_normal().string();
  try {
    // Comments are allowed by the last argument; a null callback keeps every value, and syntax
    // errors throw parse_error.
    nlohmann::json document = nlohmann::json::parse(json, nullptr, true, /*ignore_comments=*/true);
    ReadRoot(JsonNode(document, ""), scene, checks);
    // Mesh files are read only after the whole scene is accepted, so a scene with a JSON error
    // reads no files.
    ReadMeshFiles(scene, checks);
    return true;
  } catch (const nlohmann::json::parse_error& e) {
    error = std::string("not valid JSON: ") + e.what();
  } catch (const JsonPathError& e) {
    // The path error already names the JSON key that failed.
    error = e.what();
  }
  return false;
}

bool ReadSceneFile(const std::string& path, Scene& scene, std::string& error, const SceneChecks& checks) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot be read";
    std::error_code ignored;
    const std::string absolute = std::filesystem::absolute(path, ignored).lexically_normal().string();
    // The absolute form is added only when it differs from the given path, to show where a
    // relative path was looked for.
    if (absolute != path) error += " (looked for " + absolute + ")";
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::string folder = ".";
#ifdef _WIN32
  const char* separators = "/\\";
#else
  const char* separators = "/";
#endif
  if (size_t slash = path.find_last_of(separators); slash != std::string::npos) {
    // "scenes/a.json" gives "scenes", "/a.json" gives "/", and "a.json" keeps ".".
    folder = slash == 0 ? "/" : path.substr(0, slash);
  }
  if (!ReadSceneText(text.str(), folder, scene, error, checks)) {
    // Messages from the text reader gain the scene file's path in front.
    error = path + ": " + error;
    return false;
  }
  return true;
}

}  // namespace simhost
