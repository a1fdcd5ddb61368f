"""The command line the security checks share: `--self-test` runs each rule against the cases
it must catch and let through; one argument runs the check on it."""


def run(argv, doc, self_test, check):
    """self_test() gives the cases that went wrong; check(argument) gives the problems found
    and the line to print when there are none."""
    if argv[1:] == ["--self-test"]:
        wrong = self_test()
        print("\n".join(wrong) or "every rule catches its cases")
        return 1 if wrong else 0
    if len(argv) != 2:
        print(doc)
        return 2
    problems, fine = check(argv[1])
    print("\n".join(problems) or fine)
    return 1 if problems else 0
