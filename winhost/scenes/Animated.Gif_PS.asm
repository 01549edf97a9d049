ps_2_0
// Gif_PS of Animated.fx: the texel at the middle of GifSampler (s0).
def c0, 0.5, 0.5, 0, 0
dcl_2d s0
mov r1, c0
texld r0, r1, s0
mov oC0, r0
