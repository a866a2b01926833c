// Writes the crafted Word files of the document tests at full size into the folder named on
// the command line (the bombs unpack to 1 GB, the equation is 38 MB), one "<name>.docx"
// each, with one file for each construct that writes text or repeats, for bench/docx_memory.sh.

#include <filesystem>
#include <iostream>

#include "files/document_fixtures.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: crafted_docx_write <folder>\n";
    return 2;
  }
  const std::filesystem::path folder(argv[1]);
  std::filesystem::create_directories(folder);
  auto files = ardel::testing::crafted_docx_files(1ull << 30, 38'000'000);
  for (auto& construct : ardel::testing::crafted_docx_constructs()) files.push_back(std::move(construct));
  for (const auto& crafted : files) {
    crafted.write(folder / (crafted.name + ".docx"));
    std::cout << crafted.name << ".docx\n";
  }
  return 0;
}
