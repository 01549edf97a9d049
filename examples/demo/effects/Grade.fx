// The demo's colour grade, run after the whole scene: the scene is drawn into ScnMap, then one
// full-screen pass gives the picture a little more colour, cool shadows and warm highlights, and
// darkens its corners.
float Script : STANDARDSGLOBAL <
    string ScriptOutput = "color";
    string ScriptClass = "scene";
    string ScriptOrder = "postprocess";
> = 0.8;

float2 ViewportSize : VIEWPORTPIXELSIZE;
static const float2 ViewportOffset = float2(0.5, 0.5) / ViewportSize;

texture ScnMap : RENDERCOLORTARGET < float2 ViewportRatio = {1.0, 1.0}; >;
texture DepthBuffer : RENDERDEPTHSTENCILTARGET < float2 ViewportRatio = {1.0, 1.0}; >;
sampler ScnSamp = sampler_state { texture = <ScnMap>; MinFilter = POINT; MagFilter = POINT; };

float4 ClearColor = {0, 0, 0, 1};
float ClearDepth = 1.0;

static const float  Saturation = 1.25;
static const float3 ShadowTint = float3(0.9, 0.96, 1.12);
static const float3 LightTint  = float3(1.1, 1.0, 0.88);
static const float  Vignette   = 1.1;

struct VS_OUTPUT {
    float4 Pos : POSITION;
    float2 Tex : TEXCOORD0;
};

VS_OUTPUT Quad_VS(float4 Pos : POSITION, float2 Tex : TEXCOORD0)
{
    VS_OUTPUT Out;
    Out.Pos = Pos;
    Out.Tex = Tex + ViewportOffset;
    return Out;
}

float4 Grade_PS(float2 Tex : TEXCOORD0) : COLOR
{
    float3 color = tex2D(ScnSamp, Tex).rgb;
    float luma = dot(color, float3(0.299, 0.587, 0.114));
    color = lerp(float3(luma, luma, luma), color, Saturation);
    color *= lerp(ShadowTint, LightTint, saturate(luma));
    float2 fromCentre = Tex - 0.5;
    color *= 1 - Vignette * dot(fromCentre, fromCentre);
    return float4(saturate(color), 1);
}

technique ColourGrade < string Script =
    "RenderColorTarget0=ScnMap;"
    "RenderDepthStencilTarget=DepthBuffer;"
    "ClearSetColor=ClearColor;"
    "ClearSetDepth=ClearDepth;"
    "Clear=Color;"
    "Clear=Depth;"
    "ScriptExternal=Color;"
    "RenderColorTarget0=;"
    "RenderDepthStencilTarget=;"
    "Pass=Grade;"; > {
    pass Grade < string Script = "Draw=Buffer;"; > {
        ZEnable = FALSE;
        VertexShader = compile vs_2_0 Quad_VS();
        PixelShader  = compile ps_2_0 Grade_PS();
    }
}
