// Runs a fuzz target's checks on every file of the folders and files given, without libFuzzer:
// the seeds replay in the test command, whose build has neither clang nor the sanitizers that
// the fuzz build needs. A broken check aborts, naming itself; an argument that gives no input
// fails too, so that a moved corpus cannot pass unseen.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

std::vector<std::filesystem::path> inputsOf(const std::filesystem::path& argument) {
  std::error_code error;
  if (!std::filesystem::is_directory(argument, error))
    return {argument};
  std::vector<std::filesystem::path> inputs;
  for (const auto& entry : std::filesystem::directory_iterator(argument, error)) {
    if (entry.is_regular_file())
      inputs.push_back(entry.path());
  }
  std::sort(inputs.begin(), inputs.end());
  return inputs;
}

bool replay(const std::filesystem::path& input) {
  std::ifstream file(input, std::ios::binary);
  if (!file)
    return false;
  const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  std::fprintf(stderr, "%s\n", input.string().c_str());
  LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  return true;
}

}  // namespace

int main(int argumentCount, char** arguments) {
  if (argumentCount < 2) {
    std::fprintf(stderr, "usage: %s FOLDER_OR_FILE...\n", arguments[0]);
    return 2;
  }
  for (int index = 1; index < argumentCount; ++index) {
    std::size_t replayed = 0;
    for (const std::filesystem::path& input : inputsOf(arguments[index])) {
      if (!replay(input)) {
        std::fprintf(stderr, "cannot read %s\n", input.string().c_str());
        return 1;
      }
      ++replayed;
    }
    if (replayed == 0) {
      std::fprintf(stderr, "no input in %s\n", arguments[index]);
      return 1;
    }
    std::printf("%zu inputs of %s agree with the reference\n", replayed, arguments[index]);
  }
  return 0;
}
