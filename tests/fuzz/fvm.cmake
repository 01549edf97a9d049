# The INI reader and the FVM file over any bytes, with AddressSanitizer and
# UndefinedBehaviorSanitizer; the plug-in's log and boxes are replaced by the target's own checks.
add_executable(fuzz_fvm fuzz_fvm.cpp ${CMAKE_SOURCE_DIR}/src/assignment/IniFile.cpp
  ${CMAKE_SOURCE_DIR}/src/assignment/FvmFile.cpp)
target_include_directories(fuzz_fvm PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/winsim/include)
target_compile_options(fuzz_fvm PRIVATE ${FENNIVAR_FUZZ_SANITIZERS} -fsanitize=fuzzer)
target_link_options(fuzz_fvm PRIVATE -fsanitize=fuzzer,address,undefined)
