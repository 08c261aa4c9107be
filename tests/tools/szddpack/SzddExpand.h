// Expands SZDD data through libmspack, as the program's own expansion does: an independent
// decoder to check the compressor against.
#pragma once

#include <mspack.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

// The expanded bytes, or "<error N>" when libmspack refuses the data.
inline std::string ExpandWithMspack(const std::string& packed) {
  char in[] = "/tmp/szddXXXXXX";
  const int fd = mkstemp(in);
  if (fd < 0) return "<no temporary file>";
  if (write(fd, packed.data(), packed.size()) != static_cast<ssize_t>(packed.size())) {
    close(fd);
    unlink(in);
    return "<write failed>";
  }
  close(fd);
  const std::string out = std::string(in) + ".out";
  msszdd_decompressor* lz = mspack_create_szdd_decompressor(nullptr);
  msszddd_header* header = lz->open(lz, in);
  std::string result;
  if (!header) {
    result = "<error " + std::to_string(lz->last_error(lz)) + ">";
  } else {
    const int error = lz->extract(lz, header, const_cast<char*>(out.c_str()));
    lz->close(lz, header);
    if (error != MSPACK_ERR_OK) {
      result = "<error " + std::to_string(error) + ">";
    } else {
      std::ifstream file(out, std::ios::binary);
      result.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
  }
  mspack_destroy_szdd_decompressor(lz);
  unlink(in);
  unlink(out.c_str());
  return result;
}
