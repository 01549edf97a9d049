// The demo's stage: a tiled floor that mirrors what stands on it. Every frame the other objects
// are drawn upside down (Reflected.fx) into the offscreen target StageMirror from the camera's
// view; the floor reads it back at each pixel's own place on the screen and lays it over the tiles.
float4x4 WorldViewProjection : WORLDVIEWPROJECTION;
float4x4 World               : WORLD;
float3   LightDirection      : DIRECTION < string Object = "Light"; >;

texture StageMirror : OFFSCREENRENDERTARGET <
    string Description = "The stage's reflection";
    float2 ViewportRatio = {0.5, 0.5};
    float4 ClearColor = {0.2, 0.23, 0.3, 1};
    float ClearDepth = 1.0;
    string DefaultEffect = "self = hide; Grade.x = hide; Banner.x = hide; * = Reflected.fx";
>;
sampler MirrorSampler = sampler_state {
    texture = <StageMirror>; MinFilter = LINEAR; MagFilter = LINEAR; AddressU = CLAMP; AddressV = CLAMP;
};

static const float  TileSize    = 5.0;
static const float3 TileLight   = float3(0.46, 0.47, 0.52);
static const float3 TileDark    = float3(0.3, 0.31, 0.37);
static const float  Reflectance = 0.35;

struct VS_OUTPUT {
    float4 Pos    : POSITION;
    float2 Place  : TEXCOORD0;  // x and z on the floor, world units
    float4 Screen : TEXCOORD1;  // the clip position, divided per pixel
};

VS_OUTPUT Stage_VS(float4 Pos : POSITION)
{
    VS_OUTPUT Out;
    Out.Pos = mul(Pos, WorldViewProjection);
    Out.Place = mul(Pos, World).xz;
    Out.Screen = Out.Pos;
    return Out;
}

float4 Stage_PS(VS_OUTPUT IN) : COLOR0
{
    float2 cell = floor(IN.Place / TileSize);
    float checker = frac((cell.x + cell.y) * 0.5) * 2;
    float3 tile = lerp(TileDark, TileLight, checker) * (0.6 + 0.4 * saturate(-LightDirection.y));
    float2 screen = IN.Screen.xy / IN.Screen.w;
    float3 mirrored = tex2D(MirrorSampler, float2(0.5 + 0.5 * screen.x, 0.5 - 0.5 * screen.y)).rgb;
    return float4(lerp(tile, mirrored, Reflectance), 1);
}

technique StageSelfShadow < string KvlPass = "object_ss"; > {
    pass Floor {
        VertexShader = compile vs_2_0 Stage_VS();
        PixelShader  = compile ps_2_0 Stage_PS();
    }
}

technique Stage < string KvlPass = "object"; > {
    pass Floor {
        VertexShader = compile vs_2_0 Stage_VS();
        PixelShader  = compile ps_2_0 Stage_PS();
    }
}
