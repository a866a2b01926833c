// Prints how Ardel reads one plain-text file, for bench/text_fidelity.py: a first line with
// the encoding it was read in and "sure" or "unsure", then the document text.

#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "files/files.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: plain_text_print <file>\n";
    return 2;
  }
  const std::filesystem::path path(argv[1]);
  const ardel::DocumentText text = ardel::read_document_text(path, "txt");
  if (text.status != ardel::TextStatus::ok) {
    std::cerr << ardel::text_status_word(text.status) << ": " << text.note.value_or("") << "\n";
    return 1;
  }
  // The encoding is the decoder's own answer for the same bytes.
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const ardel::DecodedText decoded = ardel::decode_plain_text(bytes);
  std::cout << decoded.encoding << "\t" << (decoded.reading == ardel::Reading::Sure ? "sure" : "unsure") << "\n"
            << text.text << "\n";
  return 0;
}
