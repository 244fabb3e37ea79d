// Entry point of the player.
#include <cstdio>

int main(int argc, char** argv) {
  std::puts("Quovantero: the player's window is not built yet.");
  return 0;
}
