// Two subsets, two techniques: subset 0 is drawn pure red, subset 1 pure blue, so that a pixel
// of each tells which technique drew it.
float4x4 WorldViewProjection : WORLDVIEWPROJECTION;

float4 Tinted_VS(float4 Pos : POSITION) : POSITION { return mul(Pos, WorldViewProjection); }
float4 Red_PS() : COLOR { return float4(1, 0, 0, 1); }
float4 Blue_PS() : COLOR { return float4(0, 0, 1, 1); }

technique RedTec < string KvlPass = "object"; string Subset = "0"; > {
    pass Red {
        VertexShader = compile vs_2_0 Tinted_VS();
        PixelShader  = compile ps_2_0 Red_PS();
    }
}

technique BlueTec < string KvlPass = "object"; string Subset = "1"; > {
    pass Blue {
        CullMode = NONE;
        VertexShader = compile vs_2_0 Tinted_VS();
        PixelShader  = compile ps_2_0 Blue_PS();
    }
}
