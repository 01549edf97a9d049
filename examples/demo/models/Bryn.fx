// The demo's toon effect for the model Bryn: three flat bands of light (lit, half-lit in a cool
// tint, shadow) instead of a smooth ramp, and an outline drawn in the edge pass by pushing the
// back faces out along their normals.
float4x4 WorldViewProjection : WORLDVIEWPROJECTION;
float4x4 World               : WORLD;
float3   LightDirection      : DIRECTION < string Object = "Light"; >;
float4   MaterialDiffuse     : DIFFUSE   < string Object = "Geometry"; >;
float4   EdgeColor           : EDGECOLOR;

static const float  EdgeWidth   = 0.09;
static const float3 HalfTint    = float3(0.78, 0.74, 0.9);
static const float3 ShadowTint  = float3(0.5, 0.45, 0.7);
static const float3 OutlineTint = float3(0.12, 0.06, 0.16);

struct VS_OUTPUT {
    float4 Pos    : POSITION;
    float3 Normal : TEXCOORD0;
};

VS_OUTPUT Toon_VS(float4 Pos : POSITION, float3 Normal : NORMAL)
{
    VS_OUTPUT Out;
    Out.Pos = mul(Pos, WorldViewProjection);
    Out.Normal = mul(Normal, (float3x3)World);
    return Out;
}

float4 Toon_PS(VS_OUTPUT IN) : COLOR0
{
    float light = dot(normalize(IN.Normal), -LightDirection);
    // Bands rather than a ramp: full light, a cool half light, a cool shadow.
    float3 tint = lerp(ShadowTint, HalfTint, step(-0.25, light));
    tint = lerp(tint, float3(1, 1, 1), step(0.3, light));
    return float4(MaterialDiffuse.rgb * tint, MaterialDiffuse.a);
}

float4 Edge_VS(float4 Pos : POSITION, float3 Normal : NORMAL) : POSITION
{
    return mul(float4(Pos.xyz + Normal * EdgeWidth, 1), WorldViewProjection);
}

float4 Edge_PS() : COLOR { return float4(lerp(EdgeColor.rgb, OutlineTint, 0.7), 1); }

technique ToonSelfShadow < string KvlPass = "object_ss"; > {
    pass Toon {
        VertexShader = compile vs_2_0 Toon_VS();
        PixelShader  = compile ps_2_0 Toon_PS();
    }
}

technique Toon < string KvlPass = "object"; > {
    pass Toon {
        VertexShader = compile vs_2_0 Toon_VS();
        PixelShader  = compile ps_2_0 Toon_PS();
    }
}

technique Edge < string KvlPass = "edge"; > {
    pass Edge {
        CullMode = CW;
        VertexShader = compile vs_2_0 Edge_VS();
        PixelShader  = compile ps_2_0 Edge_PS();
    }
}
