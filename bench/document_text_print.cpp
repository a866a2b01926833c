// Prints the document text Ardel reads from one file (its extension chooses the reader),
// or its status and note on standard error with exit status 1.

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iostream>
#include <string>

#include "files/files.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: document_text_print <file>\n";
    return 2;
  }
  const std::filesystem::path path(argv[1]);
  std::string ext = path.extension().string();
  if (!ext.empty()) ext.erase(0, 1);
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const ardel::DocumentText text = ardel::read_document_text(path, ext);
  if (text.status != ardel::TextStatus::ok) {
    std::cerr << ardel::text_status_word(text.status) << ": " << text.note.value_or("") << "\n";
    return 1;
  }
  std::cout << text.text << "\n";
  return 0;
}
