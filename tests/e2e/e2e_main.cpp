// The end-to-end test program. Run as "test_e2e --shell-demo MODE" it is instead a small
// program on the program shell, for the shell's ways out that velmar reaches only deep in
// a dialogue: a failure report ("failure"), and a key echo ("keys") that shows every key
// as the console receives it.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "common/console.h"
#include "common/program_shell.h"

namespace {
int shell_demo(int argc, char** argv) {
  std::string mode = argv[2];
  // The shell sees the arguments after the mode as its own command line.
  argv[2] = argv[0];
  const ProgramInfo info{"shell-demo", "a demonstration of the program shell"};
  return run_program(
      argc - 2, argv + 2, info, [&mode](Console& console, Printer&) -> ProgramOutcome {
        console_set_colours(console, pc_colour::yellow, pc_colour::blue, pc_colour::blue);
        console_clear(console);
        if (mode == "failure") {
          console_print_line(console, "THE SCREEN BEFORE THE FAILURE");
          console_print_line(console, "ERROR #       61            AT LINE      11");
          return {exit_status::failure_report, "LPT1.PRN: No space left on device"};
        }
        console_print_line(console, "READY");
        while (true) {
          Key key = console_wait_key(console);
          if (is_char_key(key, 'q')) break;
          console_print_line(console, (key.extended ? "E" : "K") + std::to_string(key.code));
        }
        console_print_line(console, "DONE");
        console_wait_key(console);
        return {};
      });
}
}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::string_view(argv[1]) == "--shell-demo") return shell_demo(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
