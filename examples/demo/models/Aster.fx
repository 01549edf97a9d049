// The demo's own shading effect for the model Aster: a half-Lambert diffuse term with a soft
// specular highlight, its own outline colour for the edge pass, and the host's shading for the
// passes it does not name.
float4x4 WorldViewProjection : WORLDVIEWPROJECTION;
float4x4 World               : WORLD;
float3   LightDirection      : DIRECTION < string Object = "Light"; >;
float3   CameraPosition      : POSITION  < string Object = "Camera"; >;
float4   MaterialDiffuse     : DIFFUSE   < string Object = "Geometry"; >;
float3   MaterialSpecular    : SPECULAR  < string Object = "Geometry"; >;
float    SpecularPower       : SPECULARPOWER < string Object = "Geometry"; >;
float3   LightDiffuse        : DIFFUSE   < string Object = "Light"; >;
float4   EdgeColor           : EDGECOLOR;
float    Time                : TIME;

static const float4 OutlineTint = float4(0.15, 0.1, 0.25, 1.0);

struct VS_OUTPUT {
    float4 Pos    : POSITION;
    float3 Normal : TEXCOORD0;
    float3 Eye    : TEXCOORD1;
};

VS_OUTPUT Shade_VS(float4 Pos : POSITION, float3 Normal : NORMAL)
{
    VS_OUTPUT Out = (VS_OUTPUT)0;
    Out.Pos = mul(Pos, WorldViewProjection);
    Out.Normal = normalize(mul(Normal, (float3x3)World));
    Out.Eye = CameraPosition - mul(Pos, World).xyz;
    return Out;
}

float4 Shade_PS(VS_OUTPUT IN) : COLOR0
{
    float3 n = normalize(IN.Normal);
    float halfLambert = dot(n, -LightDirection) * 0.5 + 0.5;
    float3 h = normalize(normalize(IN.Eye) - LightDirection);
    float3 specular = pow(max(0, dot(h, n)), SpecularPower) * MaterialSpecular;
    float4 color = MaterialDiffuse;
    color.rgb = color.rgb * LightDiffuse * halfLambert * halfLambert + specular;
    return color;
}

float4 Outline_VS(float4 Pos : POSITION) : POSITION { return mul(Pos, WorldViewProjection); }
float4 Outline_PS() : COLOR { return lerp(EdgeColor, OutlineTint, 0.5 + 0.5 * sin(Time)); }

technique ShadeSelfShadow < string KvlPass = "object_ss"; > {
    pass Shade {
        VertexShader = compile vs_2_0 Shade_VS();
        PixelShader  = compile ps_2_0 Shade_PS();
    }
}

technique Shade < string KvlPass = "object"; > {
    pass Shade {
        VertexShader = compile vs_2_0 Shade_VS();
        PixelShader  = compile ps_2_0 Shade_PS();
    }
}

technique Outline < string KvlPass = "edge"; > {
    pass Outline {
        CullMode = CW;
        VertexShader = compile vs_2_0 Outline_VS();
        PixelShader  = compile ps_2_0 Outline_PS();
    }
}
