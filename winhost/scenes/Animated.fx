// Two animated textures played by time through GDI+: subset 0 shows Pulse.gif (red for a
// second, then blue, looping), subset 1 Pulse.png (green, then magenta). Each pixel shader draws
// its texture's middle texel, so one pixel of each subset tells which frame is shown.
// Wine's HLSL compiler has no tex2D: there the pixel shaders are their assembly beside this
// file (Animated.Gif_PS.asm, Animated.Png_PS.asm), their samplers bound by register(sN).
float4x4 WorldViewProjection : WORLDVIEWPROJECTION;

texture GifTexture : ANIMATEDTEXTURE < string ResourceName = "Pulse.gif"; >;
sampler GifSampler : register(s0) = sampler_state {
    Texture = <GifTexture>; MinFilter = POINT; MagFilter = POINT; MipFilter = NONE;
};
texture PngTexture : ANIMATEDTEXTURE < string ResourceName = "Pulse.png"; >;
sampler PngSampler : register(s1) = sampler_state {
    Texture = <PngTexture>; MinFilter = POINT; MagFilter = POINT; MipFilter = NONE;
};

float4 Animated_VS(float4 Pos : POSITION) : POSITION { return mul(Pos, WorldViewProjection); }
float4 Gif_PS() : COLOR { return tex2D(GifSampler, float2(0.5, 0.5)); }
float4 Png_PS() : COLOR { return tex2D(PngSampler, float2(0.5, 0.5)); }

technique GifTec < string KvlPass = "object"; string Subset = "0"; > {
    pass Gif {
        VertexShader = compile vs_2_0 Animated_VS();
        PixelShader  = compile ps_2_0 Gif_PS();
    }
}

technique PngTec < string KvlPass = "object"; string Subset = "1"; > {
    pass Png {
        CullMode = NONE;
        VertexShader = compile vs_2_0 Animated_VS();
        PixelShader  = compile ps_2_0 Png_PS();
    }
}
