// An object effect with an offscreen target: every frame the host draws the scene once more into
// Reflection, the other objects with their own shading. The shader does not sample the target:
// Wine's shader compiler knows no tex2D (docs/wine.md).
float4x4 WorldViewProjection : WORLDVIEWPROJECTION;

texture Reflection : OFFSCREENRENDERTARGET <
    string Description = "what the mirror would show";
    int Width = 128;
    int Height = 64;
    float4 ClearColor = {0.5, 0.25, 0, 1};
    string DefaultEffect = "self = hide; * = none";
>;

float4 Offscreen_VS(float4 Pos : POSITION) : POSITION { return mul(Pos, WorldViewProjection); }
float4 Offscreen_PS() : COLOR { return float4(0, 1, 1, 1); }

technique OffscreenTec < string KvlPass = "object"; > {
    pass Draw {
        VertexShader = compile vs_2_0 Offscreen_VS();
        PixelShader  = compile ps_2_0 Offscreen_PS();
    }
}
