// A program that carries the project's version data and runs until its input closes: the
// process list tests read its entry while it runs.
#include <unistd.h>

int main() {
  char c;
  while (read(0, &c, 1) > 0) {
  }
  return 0;
}
