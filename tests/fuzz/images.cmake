# The image loaders: decoding and D3DX texture loading, on the fuzzer's build of the device and
# D3DX's texture files (device_fuzz).
add_executable(fuzz_images fuzz_images.cpp)
target_compile_options(fuzz_images PRIVATE ${FENNIVAR_FUZZ_SANITIZERS} -fsanitize=fuzzer)
target_link_options(fuzz_images PRIVATE -fsanitize=fuzzer,address,undefined)
target_link_libraries(fuzz_images PRIVATE device_fuzz)

add_executable(image_seeds image_seeds.cpp ${CMAKE_SOURCE_DIR}/tests/support/image_writers.cpp)
target_include_directories(image_seeds PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(image_seeds PRIVATE PNG::PNG JPEG::JPEG)
