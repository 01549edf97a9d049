// The device trace: one line per call that changes what would be drawn.
//
// Format (every line is words separated by one space; the first word is the call's name):
//   BeginScene | EndScene | Present
//   SetRenderTarget <index> <surface>            the index is 0-3
//   SetDepthStencilSurface <surface>
//   SetViewport ...                              (below)
//   Clear <flags> color=<AARRGGBB> z=<depth> stencil=<n> [rects=<n>]
//                                                flags are TARGET|ZBUFFER|STENCIL joined by '|'
//   ColorFill <surface> color=<AARRGGBB> [rect=<l>,<t>,<r>,<b>]
//   StretchRect <surface> [<l>,<t>,<r>,<b>] -> <surface> [<l>,<t>,<r>,<b>] filter=<NONE|POINT|LINEAR|...>
//   UpdateSurface <surface> -> <surface>
//   GetRenderTargetData <surface> -> <surface>
//   GenerateMipSubLevels <texture>
//   DrawPrimitive <type> start=<n> count=<n>[ <effect pass>]
//   DrawIndexedPrimitive <type> base=<n> min=<n> vertices=<n> start=<n> count=<n>[ <effect pass>]
//   DrawPrimitiveUP <type> count=<n> stride=<n>[ <effect pass>]
//   DrawIndexedPrimitiveUP <type> min=<n> vertices=<n> count=<n> stride=<n>[ <effect pass>]
//   Apply <stateblock>
//   Begin <effect> technique=<name> passes=<n>
//   BeginPass <effect> technique=<name> pass=<name>
//   EndPass <effect>
//   End <effect>
//   SetParameter <effect> <name>                 a traced parameter was written (SetTracedParameters)
//   SetViewport <x>,<y> <width>x<height> z=<minZ>..<maxZ>   (%g for the depths)
//   Parameter <effect> <name>=<values>           after a draw in a pass of <effect>: a traced
//                                                parameter's numbers, comma-separated (%g), matrices
//                                                row by row; a texture as
//                                                "<texture> <size> <format> <pool> levels=<n>"
//                                                (size WxH, an edge for cube, WxHxD for volume) or
//                                                "null"; "object" for strings
// <type> is the primitive type without D3DPT_ (TRIANGLELIST). <effect pass> is
// "<effect> technique=<name> pass=<name>" of the innermost effect pass in progress.
// Objects are named per device in creation order and per kind: surface#1, texture#2,
// cubetexture#1, volumetexture#1, vertexbuffer#1, indexbuffer#1, stateblock#1, declaration#1,
// vertexshader#1, pixelshader#1, effect#1. Levels of textures are "<texture>/<level>" and faces
// of cube textures "<cubetexture>/<face>/<level>" with faces +X -X +Y -Y +Z -Z. The implicit
// surfaces are "backbuffer" and "autodepthstencil"; a null surface is "null".
#pragma once

#include <string>

namespace winsim::d3d9 {

bool TraceEnabled();
void TraceLine(std::string line);
// Whether the trace follows the effect parameter `name` (SetTracedParameters).
bool TracesParameter(const std::string& name);

}  // namespace winsim::d3d9
