# The image loaders: decoding and D3DX texture loading on the parts of winsim they use (the
# device and the D3DX texture files), built again with the fuzzer's coverage and the sanitizers.
file(GLOB FUZZ_IMAGE_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/winsim/d3dx9/image_*.cpp ${CMAKE_SOURCE_DIR}/winsim/d3dx9/texture_*.cpp
  ${CMAKE_SOURCE_DIR}/winsim/d3d9/*.cpp ${CMAKE_SOURCE_DIR}/winsim/com/*.cpp)
list(REMOVE_ITEM FUZZ_IMAGE_SOURCES ${CMAKE_SOURCE_DIR}/winsim/d3dx9/texture_shader.cpp
  ${CMAKE_SOURCE_DIR}/winsim/d3dx9/texture_from_file.cpp)
add_library(image_fuzz STATIC ${FUZZ_IMAGE_SOURCES})
target_include_directories(image_fuzz PUBLIC ${CMAKE_SOURCE_DIR}/winsim/include ${CMAKE_SOURCE_DIR}/winsim)
target_compile_options(image_fuzz PRIVATE ${FENNIVAR_FUZZ_SANITIZERS} -fsanitize=fuzzer-no-link)
target_link_libraries(image_fuzz PUBLIC PNG::PNG JPEG::JPEG)

add_executable(fuzz_images fuzz_images.cpp)
target_compile_options(fuzz_images PRIVATE ${FENNIVAR_FUZZ_SANITIZERS} -fsanitize=fuzzer)
target_link_options(fuzz_images PRIVATE -fsanitize=fuzzer,address,undefined)
target_link_libraries(fuzz_images PRIVATE image_fuzz)

add_executable(image_seeds image_seeds.cpp ${CMAKE_SOURCE_DIR}/tests/support/image_writers.cpp)
target_include_directories(image_seeds PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(image_seeds PRIVATE PNG::PNG JPEG::JPEG)
