ps_2_0
// Png_PS of Animated.fx: the texel at the middle of PngSampler (s1).
def c0, 0.5, 0.5, 0, 0
dcl_2d s1
mov r1, c0
texld r0, r1, s1
mov oC0, r0
