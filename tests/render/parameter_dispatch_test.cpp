// Which setter operation each semantic reaches in each of the three walks, with which
// arguments: one table row per kind of parameter, read from real effect files.
#include <string>
#include <vector>

#include "render/param_fixture.h"
#include "scene/ParameterDispatch.h"

namespace {

// Writes down every call it receives, one line per call.
class RecordingSetter : public EffectParamSetter {
 public:
  // Each call whose handle equals this one is dropped before it is recorded. With the default
  // nullptr, calls made with a null handle are dropped, so an unfiltered recorder is made with no
  // argument.
  explicit RecordingSetter(D3DXHANDLE ignored = nullptr) : ignored_(ignored) {}

  // Both vectors grow together in Add, so calls[i] is the text of the call made with handles[i],
  // in the order the calls came.
  std::vector<std::string> calls;
  std::vector<D3DXHANDLE> handles;

  // The effect pointer is not recorded. The text is the operation, the id and then the flag words,
  // e.g. id 12 with inverse set gives "SetTransform 12 inverse".
  void SetTransform(ID3DXEffect*, int id, D3DXHANDLE h, bool inverse, bool transpose) override {
    Add(h, "SetTransform " + std::to_string(id) + Flags(inverse, transpose));
  }
  // The light index follows the flags, so VIEW seen from the light gives "SetLightTransform 4
  // light0".
  void SetLightTransform(ID3DXEffect*, int id, D3DXHANDLE h, bool inverse, bool transpose, int light) override {
    Add(h, "SetLightTransform " + std::to_string(id) + Flags(inverse, transpose) + " light" + std::to_string(light));
  }
  void SetMaterialColor(ID3DXEffect*, int id, D3DXHANDLE h, int size) override {
    Add(h, "SetMaterialColor " + std::to_string(id) + " size" + std::to_string(size));
  }
  void SetLightColor(ID3DXEffect*, int id, D3DXHANDLE h, int light, int size) override {
    Add(h, "SetLightColor " + std::to_string(id) + " light" + std::to_string(light) + " size" + std::to_string(size));
  }
  void SetCameraVector(ID3DXEffect*, int id, D3DXHANDLE h, int size) override {
    Add(h, "SetCameraVector " + std::to_string(id) + " size" + std::to_string(size));
  }
  void SetLightVector(ID3DXEffect*, int id, D3DXHANDLE h, int light, int size) override {
    Add(h, "SetLightVector " + std::to_string(id) + " light" + std::to_string(light) + " size" + std::to_string(size));
  }
  void SetViewportSize(ID3DXEffect*, int id, D3DXHANDLE h) override { Add(h, "SetViewportSize " + std::to_string(id)); }
  void SetTime(ID3DXEffect*, int id, D3DXHANDLE h) override { Add(h, "SetTime " + std::to_string(id)); }
  // The item is written in brackets even when empty ("[]"), so a missing Item annotation is
  // visible in the expected text. The kind comes last.
  void SetControlObject(ID3DXEffect*, int id, D3DXHANDLE h, const std::string& name, const std::string& item,
                        int kind) override {
    Add(h, "SetControlObject " + std::to_string(id) + " " + name + " [" + item + "] kind" + std::to_string(kind));
  }
  void SetMaterialTexture(ID3DXEffect*, int id, D3DXHANDLE h) override {
    Add(h, "SetMaterialTexture " + std::to_string(id));
  }
  void SetMouseState(ID3DXEffect*, int id, D3DXHANDLE h) override { Add(h, "SetMouseState " + std::to_string(id)); }
  void SetHostMaterialColor(ID3DXEffect*, int id, D3DXHANDLE h) override {
    Add(h, "SetHostMaterialColor " + std::to_string(id));
  }
  void SetHostFlag(ID3DXEffect*, int id, D3DXHANDLE h) override { Add(h, "SetHostFlag " + std::to_string(id)); }

  // Calls are joined with "; " and no leading separator, so no calls gives "", which is what the
  // empty columns of kCases expect. Two calls SetTime 34 and SetTime 35 give "SetTime 34; SetTime
  // 35".
  std::string Joined() const {
    std::string text;
    for (const std::string& call : calls) text += (text.empty() ? "" : "; ") + call;
    return text;
  }

 private:
  // Both flags give " inverse transpose" and neither gives "", so a plain transform reads
  // "SetTransform 4" with no trailing space.
  static std::string Flags(bool inverse, bool transpose) {
    return std::string(inverse ? " inverse" : "") + (transpose ? " transpose" : "");
  }
  // The filter runs before either push so that calls and handles keep the same length and the
  // ignored handle leaves no trace in either.
  void Add(D3DXHANDLE h, std::string call) {
    if (h == ignored_) return;
    handles.push_back(h);
    calls.push_back(std::move(call));
  }

  D3DXHANDLE ignored_;
};

// Each text column is the expected Joined() of one walk for this single parameter. "" means that
// walk must make no call at all for it.
struct DispatchCase {
  const char* declaration;  // one parameter
  const char* frame;        // the calls of ApplyFrameParams, "; "-separated
  const char* object;       // of ApplyObjectParams
  const char* material;     // of ApplyMaterialParams
};

// gtest uses this overload to show the declaration in a failing instance's description instead of
// the struct's raw bytes.
void PrintTo(const DispatchCase& c, std::ostream* os) { *os << c.declaration; }

// The id is the same for a matrix and its inverse or transposed variants, and the flags carry the
// difference: VIEW and VIEWINVERSE both give 4. The Object annotation matches "Light", "light0"
// and "LIGHT" alike, each mapping to light 0. Light colours appear in both the frame and the
// object walk. A float3 ToonColor gets no call in any walk, while float4 does.
const DispatchCase kCases[] = {
    // Camera matrices are the frame's; the base id and the variant bits go separately.
    {"float4x4 p : VIEW;", "SetTransform 4", "", ""},
    {"float4x4 p : VIEWINVERSE;", "SetTransform 4 inverse", "", ""},
    {"float4x4 p : ProjectionTranspose;", "SetTransform 8 transpose", "", ""},
    {"float4x4 p : ViewProjectionInverseTranspose;", "SetTransform 16 inverse transpose", "", ""},
    {"float4x4 p : ViewProjection < string Object = \"Camera\"; >;", "SetTransform 16", "", ""},
    // Seen from the light they are the object's.
    {"float4x4 p : VIEW < string Object = \"Light\"; >;", "", "SetLightTransform 4 light0", ""},
    {"float4x4 p : ProjectionInverse < string Object = \"light0\"; >;", "", "SetLightTransform 8 inverse light0", ""},
    {"float4x4 p : ViewProjectionTranspose < string Object = \"LIGHT\"; >;", "",
     "SetLightTransform 16 transpose light0", ""},
    // World families depend on the object drawn.
    {"float4x4 p : WORLD;", "", "SetTransform 0", ""},
    {"float4x4 p : WorldInverseTranspose;", "", "SetTransform 0 inverse transpose", ""},
    {"float4x4 p : WorldView;", "", "SetTransform 12", ""},
    {"float4x4 p : WorldViewInverse;", "", "SetTransform 12 inverse", ""},
    {"float4x4 p : WORLDVIEWPROJECTION;", "", "SetTransform 20", ""},
    {"float4x4 p : WorldViewProjectionTranspose;", "", "SetTransform 20 transpose", ""},
    {"float4x4 p : World < string Object = \"Light\"; >;", "", "SetLightTransform 0 light0", ""},
    {"float4x4 p : WorldView < string Object = \"Light\"; >;", "", "SetLightTransform 12 light0", ""},
    {"float4x4 p : WorldViewProjection < string Object = \"Light\"; >;", "", "SetLightTransform 20 light0", ""},
    // The host shader's matrix names.
    {"float4x4 matWorldViewProj;", "", "SetTransform 20", ""},
    {"float4x4 matWorld;", "", "SetTransform 50", ""},
    {"float4x4 matRotate;", "", "SetTransform 52", ""},
    {"float4x4 matLightViewProj;", "", "SetLightTransform 20 light0", ""},
    // Colours: the light's in the frame and for the object, the geometry's per draw.
    {"float3 p : DIFFUSE < string Object = \"Light\"; >;", "SetLightColor 24 light0 size3",
     "SetLightColor 24 light0 size3", ""},
    {"float4 p : AMBIENT < string Object = \"Light\"; >;", "SetLightColor 25 light0 size4",
     "SetLightColor 25 light0 size4", ""},
    {"float4 p : SPECULAR < string Object = \"Light\"; >;", "SetLightColor 27 light0 size4",
     "SetLightColor 27 light0 size4", ""},
    {"float4 p : DIFFUSE < string Object = \"Geometry\"; >;", "", "", "SetMaterialColor 24 size4"},
    {"float3 p : AMBIENT < string Object = \"Geometry\"; >;", "", "", "SetMaterialColor 25 size3"},
    {"float4 p : EMISSIVE;", "", "", "SetMaterialColor 26 size4"},
    {"float4 p : SPECULAR < string Object = \"Geometry\"; >;", "", "", "SetMaterialColor 27 size4"},
    {"float4 p : TOONCOLOR;", "", "", "SetMaterialColor 28 size4"},
    {"float3 ToonColor;", "", "", ""},  // the host name takes float4 only
    {"float4 ToonColor;", "", "", "SetMaterialColor 28 size4"},
    {"float4 p : EDGECOLOR;", "", "", "SetMaterialColor 29 size4"},
    {"float p : SPECULARPOWER;", "", "", "SetMaterialColor 30 size1"},
    {"float3 p : SPECULARPOWER;", "", "", "SetMaterialColor 30 size3"},
    // Positions and directions.
    {"float4 p : POSITION < string Object = \"Camera\"; >;", "SetCameraVector 31 size4", "", ""},
    {"float3 p : DIRECTION < string Object = \"Camera\"; >;", "SetCameraVector 32 size3", "", ""},
    {"float4 p : POSITION < string Object = \"Light\"; >;", "SetLightVector 31 light0 size4", "", ""},
    {"float3 p : DIRECTION < string Object = \"Light\"; >;", "SetLightVector 32 light0 size3", "", ""},
    {"float4 LightDir;", "SetLightVector 32 light0 size4", "", ""},
    {"float4 Place;", "SetCameraVector 31 size4", "", ""},
    // Viewport, times, mouse.
    {"float2 p : VIEWPORTPIXELSIZE;", "SetViewportSize 33", "", ""},
    {"float p : TIME;", "SetTime 34", "", ""},
    {"float p : ELAPSEDTIME;", "SetTime 35", "", ""},
    {"float p : TIME < bool SyncInEditMode = true; >;", "SetTime 36", "", ""},
    {"float p : ELAPSEDTIME2;", "SetTime 37", "", ""},
    {"float p : ELAPSEDTIME2 < bool SyncInEditMode = false; >;", "SetTime 35", "", ""},
    {"float2 p : MOUSEPOSITION;", "SetMouseState 46", "", ""},
    {"float4 p : LEFTMOUSEDOWN;", "SetMouseState 47", "", ""},
    {"float4 p : MIDDLEMOUSEDOWN;", "SetMouseState 48", "", ""},
    {"float3 p : RIGHTMOUSEDOWN;", "SetMouseState 49", "", ""},
    // Control objects: the value kind is the size, 0 for a bool.
    {"float4x4 p : CONTROLOBJECT < string Name = \"a.pmd\"; >;", "SetControlObject 40 a.pmd [] kind16", "", ""},
    {"float4 p : CONTROLOBJECT < string Name = \"b.x\"; string Item = \"XYZ\"; >;",
     "SetControlObject 40 b.x [XYZ] kind4", "", ""},
    {"float3 p : CONTROLOBJECT < string Name = \"b.x\"; >;", "SetControlObject 40 b.x [] kind3", "", ""},
    {"float p : CONTROLOBJECT < string Name = \"b.x\"; string Item = \"Tr\"; >;",
     "SetControlObject 40 b.x [Tr] kind1", "", ""},
    {"bool p : CONTROLOBJECT < string Name = \"(OffscreenOwner)\"; >;",
     "SetControlObject 40 (OffscreenOwner) [] kind0", "", ""},
    // Material textures and the host's colours and flags.
    {"texture p : MATERIALTEXTURE;", "", "", "SetMaterialTexture 41"},
    {"texture p : MATERIALSPHEREMAP;", "", "", "SetMaterialTexture 42"},
    {"float4 EgColor;", "", "", "SetHostMaterialColor 55"},
    {"float4 SpcColor;", "", "", "SetHostMaterialColor 56"},
    {"float4 DifColor;", "", "", "SetHostMaterialColor 57"},
    {"bool parthf;", "", "SetHostFlag 58", ""},
    {"bool spadd;", "", "", "SetHostFlag 59"},
    {"bool transp;", "", "SetHostFlag 60", ""},
    {"bool use_texture;", "", "", "SetHostFlag 61"},
    {"bool use_spheremap;", "", "", "SetHostFlag 62"},
    {"bool use_toon;", "", "", "SetHostFlag 63"},
    // Kinds no dispatcher sets.
    {"float4 p : COLOR;", "", "", ""},
};

// ParamTest provides LoadParams and Handle. The parameter interface supplies one DispatchCase per
// instance.
class ParameterDispatchTest : public ParamTest, public ::testing::WithParamInterface<DispatchCase> {};

TEST_P(ParameterDispatchTest, EachWalkCallsTheOperationOfTheKind) {
  const DispatchCase& c = GetParam();
  // The single declaration is compiled as an effect. The assert stops the case here if it failed,
  // since the walks need a loaded effect.
  EffectData& e = LoadParams(c.declaration);
  ASSERT_TRUE(e.effect);
  // The technique's own WORLDVIEWPROJECTION is not the parameter under test.
  const D3DXHANDLE technique = Handle(e, "WorldViewProj");
  // One recorder per walk keeps the three expectations apart. All three skip the technique's
  // matrix so that only the declared parameter is counted.
  RecordingSetter frame(technique), object(technique), material(technique);
  ApplyFrameParams(e, frame);
  ApplyObjectParams(e, object);
  ApplyMaterialParams(e, material);
  // The declaration is streamed on failure so that a failing row can be found in the table.
  EXPECT_EQ(frame.Joined(), c.frame) << c.declaration;
  EXPECT_EQ(object.Joined(), c.object) << c.declaration;
  EXPECT_EQ(material.Joined(), c.material) << c.declaration;
}

// One test instance is made for each row of kCases.
INSTANTIATE_TEST_SUITE_P(Kinds, ParameterDispatchTest, ::testing::ValuesIn(kCases));

// The handles the walks should reach are collected from e.parameters in its own iteration order.
// Comparing the sequences then checks both that the order matches and that no entry is visited
// twice.
TEST_F(ParamTest, WalksVisitEveryEntryOnceInTheOrderOfTheMap) {
  EffectData& e = LoadParams(
      "float t1 : TIME; float4 d : DIFFUSE < string Object = \"Geometry\"; >; float t2 : ELAPSEDTIME;\n"
      "float4 a : AMBIENT < string Object = \"Geometry\"; >; float t3 : TIME2; bool use_toon;\n");
  ASSERT_TRUE(e.effect);
  std::vector<D3DXHANDLE> times, materials;
  for (const auto& [handle, entry] : e.parameters) {
    // Kinds 34 to 37 are the ids the table shows SetTime receiving, so these are the entries
    // ApplyFrameParams is expected to reach.
    if (entry.kind >= 34 && entry.kind <= 37) times.push_back(handle);
    // 24 and 25 are the geometry DIFFUSE and AMBIENT colours, and 63 is use_toon. All three go to
    // the material walk per the table.
    if (entry.kind == 24 || entry.kind == 25 || entry.kind == 63) materials.push_back(handle);
  }
  // Neither recorder filters any handle here, since this effect declares no technique matrix to
  // skip.
  RecordingSetter frame, material;
  ApplyFrameParams(e, frame);
  ApplyMaterialParams(e, material);
  EXPECT_EQ(frame.handles, times);
  EXPECT_EQ(material.handles, materials);
  // This guards against both sides being empty and the comparison passing trivially: d, a and
  // use_toon must all have been found.
  EXPECT_EQ(materials.size(), 3u);
}

TEST_F(ParamTest, WalksOfAnUnloadedEffectCallNothing) {
  // The effect is created for a path that is never loaded, so its parameter map starts empty.
  auto e = NewEffect(Path("never.fx"));
  ParameterEntry entry;
  entry.kind = 34;
  // A frame-time kind is put in by hand under a made-up handle. A loaded effect would get SetTime
  // for it, so an empty record can only come from the effect not being loaded.
  e->parameters.emplace(reinterpret_cast<D3DXHANDLE>(0x10), std::move(entry));
  RecordingSetter setter;
  ApplyFrameParams(*e, setter);
  ApplyObjectParams(*e, setter);
  ApplyMaterialParams(*e, setter);
  // Any unexpected calls are listed in the failure message.
  EXPECT_TRUE(setter.calls.empty()) << setter.Joined();
}

}  // namespace
