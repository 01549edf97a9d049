// The demo's banner: a screen playing the animated GIF Equaliser.gif (four frames a second,
// looping) by the scene's time, its pixels kept sharp.
float4x4 WorldViewProjection : WORLDVIEWPROJECTION;

texture Screen : ANIMATEDTEXTURE < string ResourceName = "Equaliser.gif"; >;
sampler ScreenSampler = sampler_state {
    texture = <Screen>; MinFilter = POINT; MagFilter = POINT; MipFilter = NONE; AddressU = CLAMP; AddressV = CLAMP;
};

struct VS_OUTPUT {
    float4 Pos : POSITION;
    float2 Tex : TEXCOORD0;
};

VS_OUTPUT Banner_VS(float4 Pos : POSITION, float2 Tex : TEXCOORD0)
{
    VS_OUTPUT Out;
    Out.Pos = mul(Pos, WorldViewProjection);
    Out.Tex = Tex;
    return Out;
}

float4 Banner_PS(float2 Tex : TEXCOORD0) : COLOR0 { return float4(tex2D(ScreenSampler, float2(Tex.x, 1 - Tex.y)).rgb, 1); }

technique BannerSelfShadow < string KvlPass = "object_ss"; > {
    pass Screen {
        VertexShader = compile vs_2_0 Banner_VS();
        PixelShader  = compile ps_2_0 Banner_PS();
    }
}

technique Banner < string KvlPass = "object"; > {
    pass Screen {
        VertexShader = compile vs_2_0 Banner_VS();
        PixelShader  = compile ps_2_0 Banner_PS();
    }
}
