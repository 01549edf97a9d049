// What the front end makes of an effect file: plain data, in declaration order, holding
// everything an ID3DXEffect answers about its parameters, functions, techniques and passes.
#pragma once

#include <string>
#include <vector>

#include "Diagnostic.h"

namespace winsim::fx {

// The values equal D3DXPARAMETER_CLASS, so the effect object can convert by a cast.
enum class TypeClass : int {
  Scalar = 0,
  Vector = 1,
  MatrixRows = 2,     // row_major matrix
  MatrixColumns = 3,  // column_major matrix, the default
  Object = 4,         // string, texture, sampler, shader
  Struct = 5,
};

// The values equal D3DXPARAMETER_TYPE. half and double are Float, uint and dword are Int.
enum class BaseType : int {
  Void = 0,
  Bool = 1,
  Int = 2,
  Float = 3,
  String = 4,
  Texture = 5,
  Texture1D = 6,
  Texture2D = 7,
  Texture3D = 8,
  TextureCube = 9,
  Sampler = 10,
  Sampler1D = 11,
  Sampler2D = 12,
  Sampler3D = 13,
  SamplerCube = 14,
  PixelShader = 15,
  VertexShader = 16,
};

struct Variable;

// The shape of a value. Scalars and vectors have rows 1; a matrix floatRxC has rows R and
// columns C whichever way it is stored. Objects and structs have rows = columns = 0 (D3DX gives
// 0 for textures; what a struct reports is the effect object's to decide); a struct's base is
// Void. Arrays of arrays are one array of all their elements.
struct Type {
  TypeClass typeClass = TypeClass::Scalar;
  BaseType base = BaseType::Float;
  int rows = 1;
  int columns = 1;
  int elements = 0;                // array length; 0 when not an array
  std::string name;                // as the compiler names it: "float4x4", "texture2D", "Light"
  std::vector<Variable> members;   // struct members, in order (same shape, recursively)
};

// One numeric component of a value. number holds the value converted to type: a whole number
// for Int, 0 or 1 for Bool, a float's value for Float.
struct Scalar {
  BaseType type = BaseType::Float;  // Bool, Int or Float
  double number = 0;
};

// A value as written in an initializer or annotation, flattened in declaration order: numeric
// components in `scalars` (matrix components row by row as written, struct members in turn,
// array elements in turn) and string values in `strings`.
struct Value {
  std::vector<Scalar> scalars;
  std::vector<std::string> strings;
};

struct Annotation {
  std::string name;
  Type type;     // scalar, vector, matrix (arrays of them) or string
  Value value;
  Location location;
};

struct StateAssignment;

// `compile vs_3_0 VS(1, true)`: the profile, the function and its uniform arguments.
struct CompileArgument {
  std::string text;             // the expression as written (tokens joined by spaces)
  bool constant = false;        // the expression could be evaluated
  std::vector<Scalar> value;    // its components when constant
};

struct CompiledShader {
  std::string profile;          // "vs_3_0", "ps_2_0", ...
  std::string function;
  std::vector<CompileArgument> arguments;
};

// The value on the right of a state assignment, or of a shader variable's initializer.
enum class StateValueKind {
  Constant,    // an expression of literals and constants: `scalars`
  Name,        // an identifier that names no variable (TRUE, CCW, SRCALPHA): `name`
  Null,        // NULL
  Compile,     // compile profile f(args): `shader`
  Assembly,    // asm { ... }: `text` holds the assembly between the braces
  Variable,    // a variable: `<tex>`, `(vs)`, `vs`, `(shaders[1])`: `name` (and `index`)
  Expression,  // anything else (involves parameters, or names and operators): `text`
};

struct StateValue {
  StateValueKind kind = StateValueKind::Null;
  std::vector<Scalar> scalars;
  std::string name;
  std::string index;            // Variable: the subscript expression as written, or empty
  CompiledShader shader;
  std::string text;             // the value as written (tokens joined by spaces); for Assembly
                                // only the text between the braces
};

// `State = value;` or `State[index] = value;` in a pass or a sampler_state block.
struct StateAssignment {
  std::string state;            // as written: "ZEnable", "Texture", "VertexShader", ...
  int index = -1;               // the [n] after the name, -1 without one
  StateValue value;
  Location location;
};

// Storage classes and modifiers, as bits of Variable::storage.
enum StorageFlag : unsigned {
  kStorageShared = 1u << 0,
  kStorageStatic = 1u << 1,
  kStorageConst = 1u << 2,
  kStorageUniform = 1u << 3,
  kStorageExtern = 1u << 4,
  kStorageVolatile = 1u << 5,
};

// A global variable (an effect parameter unless static), or a struct member.
struct Variable {
  std::string name;
  std::string semantic;          // as written, empty without one
  std::string registerBinding;   // ": register(c0)" gives "c0"
  Type type;
  unsigned storage = 0;          // StorageFlag bits as written
  std::vector<Annotation> annotations;
  bool hasInitializer = false;
  Value initial;                 // numeric and string initial values; empty when a static
                                 // variable's initializer reads parameters (a run-time value)
  std::vector<std::vector<StateAssignment>> samplerStates;  // sampler_state blocks, one per element
  std::vector<StateValue> shaders;  // shader initial values (compile, asm, NULL), one per element
  Location location;
};

enum class ParameterDirection { In, Out, InOut };

struct FunctionParameter {
  std::string name;
  std::string semantic;
  Type type;
  ParameterDirection direction = ParameterDirection::In;
  bool isUniform = false;        // uniform parameters take the compile statement's arguments
  std::string defaultValue;      // as written, empty without one
  Location location;
};

struct Function {
  std::string name;
  Type returnType;               // Void for void
  std::string semantic;          // of the return value
  std::vector<FunctionParameter> parameters;
  std::string body;              // between the braces, tokens joined, line breaks kept
  Location location;
};

struct Pass {
  std::string name;              // empty for an unnamed pass
  std::vector<Annotation> annotations;
  std::vector<StateAssignment> states;
  Location location;
};

struct Technique {
  std::string name;              // empty for an unnamed technique
  std::string keyword;           // "technique", "technique9", "technique10" or "technique11"
  std::vector<Annotation> annotations;
  std::vector<Pass> passes;
  Location location;
};

// The whole file. Static globals are kept in `parameters` with kStorageStatic set; they are
// not effect parameters. Functions are listed once per definition (a prototype followed by its
// definition gives one entry, the definition's).
struct Effect {
  std::vector<Variable> parameters;
  std::vector<Function> functions;
  std::vector<Technique> techniques;
  std::vector<Type> structs;  // named struct types, as declared
};

}  // namespace winsim::fx
