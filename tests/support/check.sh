# Shared by the shell test scripts: `check DESCRIPTION COMMAND...` runs the command and prints
# a PASS or FAIL line; $passed and $failed count them.
passed=0
failed=0
check() {
  local what=$1
  shift
  if "$@" >/dev/null 2>&1; then
    passed=$((passed + 1))
    echo "PASS $what"
  else
    failed=$((failed + 1))
    echo "FAIL $what"
  fi
}
