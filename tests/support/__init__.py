"""What every test suite shares: the private host names (isolation), the tally of PASS and
FAIL lines, and the runner skeleton. The entry scripts put tests/ on the search path once;
everything else imports from here by package name."""
