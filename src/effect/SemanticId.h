// The numeric kinds of effect parameters: the ids of the semantic table, 43 for plain textures
// and 50-63 for the names of the host's default-shader parameters.
#pragma once

namespace SemanticId {
// Matrices: id = 4 * base + variant (bases World, View, Projection, WorldView, ViewProjection,
// WorldViewProjection; variants none, Inverse, Transpose, InverseTranspose).
constexpr int World = 0;
constexpr int WorldViewProjection = 20;
constexpr int LastMatrix = 23;
constexpr int Diffuse = 24;
constexpr int Ambient = 25;
constexpr int Emissive = 26;
constexpr int Specular = 27;
constexpr int ToonColor = 28;
constexpr int EdgeColor = 29;
constexpr int SpecularPower = 30;
constexpr int Position = 31;
constexpr int Direction = 32;
constexpr int ViewportPixelSize = 33;
constexpr int Time = 34;
constexpr int ElapsedTime = 35;
constexpr int Time2 = 36;
constexpr int ElapsedTime2 = 37;
constexpr int RenderColorTarget = 38;
constexpr int RenderDepthStencilTarget = 39;
constexpr int ControlObject = 40;
constexpr int MaterialTexture = 41;
constexpr int MaterialSphereMap = 42;
constexpr int PlainTexture = 43;
constexpr int AnimatedTexture = 44;
constexpr int OffScreenRenderTarget = 45;
constexpr int MousePosition = 46;
constexpr int LeftMouseDown = 47;
constexpr int MiddleMouseDown = 48;
constexpr int RightMouseDown = 49;
// Host default-shader parameter names.
constexpr int MatWorld = 50;
constexpr int MatLightViewProj = 51;
constexpr int MatRotate = 52;
constexpr int LightDir = 53;
constexpr int Place = 54;
constexpr int EgColor = 55;
constexpr int SpcColor = 56;
constexpr int DifColor = 57;
constexpr int Parthf = 58;
constexpr int Spadd = 59;
constexpr int Transp = 60;
constexpr int UseTexture = 61;
constexpr int UseSpheremap = 62;
constexpr int UseToon = 63;
}  // namespace SemanticId
