#include "driver/driver.h"

int main() {
  return cavmap::run_conversion();
}
