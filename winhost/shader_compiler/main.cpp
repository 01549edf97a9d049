// fennivar-shaders: compiles the shaders of effect files with D3DXCompileShader, for a platform
// whose D3DX compiles plain shaders but not effect source text (Wine). Each line of the job file
// is "SOURCE<TAB>ENTRY<TAB>PROFILE<TAB>OUTPUT": the HLSL file, its entry point, the profile and
// where the byte code goes. A SOURCE ending in .asm is shader assembly (its profile is its first
// word), put together with D3DXAssembleShader. Errors are printed in the tools' own words; exit
// status 1 then.
#include <windows.h>
#include <d3dx9.h>

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

bool Compile(const std::string& source, const std::string& entry, const std::string& profile,
             const std::string& output) {
  std::ifstream in(source, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const std::string code = text.str();
  ID3DXBuffer* shader = nullptr;
  ID3DXBuffer* errors = nullptr;
  const bool assembly = source.size() > 4 && source.compare(source.size() - 4, 4, ".asm") == 0;
  HRESULT hr = assembly ? D3DXAssembleShader(code.data(), static_cast<UINT>(code.size()), nullptr, nullptr, 0,
                                             &shader, &errors)
                        : D3DXCompileShader(code.data(), static_cast<UINT>(code.size()), nullptr, nullptr,
                                            entry.c_str(), profile.c_str(), 0, &shader, &errors, nullptr);
  if (errors) {
    std::cerr << source << ": " << static_cast<const char*>(errors->GetBufferPointer()) << "\n";
    errors->Release();
  }
  if (FAILED(hr) || !shader) {
    std::cerr << source << ": " << entry << " (" << profile << ") failed: 0x" << std::hex << hr << std::dec << "\n";
    if (shader) shader->Release();
    return false;
  }
  std::ofstream out(output, std::ios::binary);
  out.write(static_cast<const char*>(shader->GetBufferPointer()), shader->GetBufferSize());
  shader->Release();
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: fennivar-shaders JOBS.txt\n";
    return 2;
  }
  std::ifstream jobs(argv[1]);
  if (!jobs) {
    std::cerr << "fennivar-shaders: cannot read " << argv[1] << "\n";
    return 2;
  }
  bool ok = true;
  std::string line;
  while (std::getline(jobs, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    std::vector<std::string> fields;
    std::stringstream parts(line);
    for (std::string field; std::getline(parts, field, '\t');) fields.push_back(field);
    if (fields.size() != 4) {
      std::cerr << "fennivar-shaders: bad job line: " << line << "\n";
      ok = false;
      continue;
    }
    ok = Compile(fields[0], fields[1], fields[2], fields[3]) && ok;
  }
  return ok ? 0 : 1;
}
