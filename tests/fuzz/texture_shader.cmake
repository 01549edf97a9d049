# The texture-shader interpreter over any effect text or stored source, on the fuzz build of the
# effect front end (whose sources include the interpreter).
add_executable(fuzz_texture_shader fuzz_texture_shader.cpp)
target_compile_options(fuzz_texture_shader PRIVATE ${FENNIVAR_FUZZ_SANITIZERS} -fsanitize=fuzzer)
target_link_options(fuzz_texture_shader PRIVATE -fsanitize=fuzzer,address,undefined)
target_link_libraries(fuzz_texture_shader PRIVATE winsim_fx_fuzz)
