// What the stage's mirror target draws each object with: the object turned upside down about the
// floor (y = 0), lit like the original but dimmer. Turning it over also turns its triangles
// round, so neither side is culled; edges and depth draws stay out of the reflection.
float4x4 ViewProjection  : VIEWPROJECTION;
float4x4 World           : WORLD;
float3   LightDirection  : DIRECTION < string Object = "Light"; >;
float4   MaterialDiffuse : DIFFUSE   < string Object = "Geometry"; >;

struct VS_OUTPUT {
    float4 Pos    : POSITION;
    float3 Normal : TEXCOORD0;
};

VS_OUTPUT Reflected_VS(float4 Pos : POSITION, float3 Normal : NORMAL)
{
    VS_OUTPUT Out;
    float4 place = mul(Pos, World);
    place.y = -place.y;
    Out.Pos = mul(place, ViewProjection);
    Out.Normal = mul(Normal, (float3x3)World) * float3(1, -1, 1);
    return Out;
}

float4 Reflected_PS(VS_OUTPUT IN) : COLOR0
{
    float halfLambert = dot(normalize(IN.Normal), -LightDirection) * 0.5 + 0.5;
    return float4(MaterialDiffuse.rgb * (0.3 + 0.6 * halfLambert), 1);
}

technique ReflectedSelfShadow < string KvlPass = "object_ss"; > {
    pass Reflected {
        CullMode = NONE;
        VertexShader = compile vs_2_0 Reflected_VS();
        PixelShader  = compile ps_2_0 Reflected_PS();
    }
}

technique Reflected < string KvlPass = "object"; > {
    pass Reflected {
        CullMode = NONE;
        VertexShader = compile vs_2_0 Reflected_VS();
        PixelShader  = compile ps_2_0 Reflected_PS();
    }
}

technique NoEdge < string KvlPass = "edge"; > { }
technique NoDepth < string KvlPass = "zplot"; > { }
