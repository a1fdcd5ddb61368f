"""scripts/run --server HOST:PORT as a user starts it, day after day: it points Tovi at the
server named, and the Uin and password saved in Options stay as they were."""
import os
import subprocess
import sys
import unittest

import harness
from people import ME, ME_NICK, ME_PASSWORD, account
from rig import Driver

RUN_DEMO = os.path.join(harness.ROOT, "tools", "run_demo.py")


def stored(driver):
    """The prefix's settings: value name to its bytes."""
    return {v["name"]: bytes.fromhex(v["data"]) for v in driver.call("settings")["values"]}


class RunServerTest(harness.TestCase):
    ACCOUNTS = [account(ME, ME_PASSWORD, ME_NICK)]

    def start_run(self, prefix):
        """What scripts/run --server runs, without a display of the user's: Tovi is started,
        its window shown and photographed, and it is ended."""
        prefix.driver.stop()  # the runner waits for the prefix's programs to end once
        try:
            subprocess.run([sys.executable, RUN_DEMO, "--exe", self.rig.tovi_exe, "--driver", self.rig.driver_exe,
                            "--prefix", prefix.path, "--server", f"127.0.0.1:{self.server.auth_port}",
                            "--shots", os.path.join(self.rig.shots_dir, "run-server")],
                           env=dict(prefix.env), stdout=subprocess.DEVNULL, timeout=240, check=True)
        finally:
            prefix.driver = Driver(prefix)

    def test_the_saved_login_is_kept_and_the_server_is_the_one_named(self):
        prefix = self.rig.prefix("r")
        # Saved in Options on an earlier day, pointed at another server.
        prefix.driver.call("preset", f"uin={ME}", f"password={ME_PASSWORD}", "host=login.example.org", "port=5190")
        login = stored(prefix.driver)["login"]
        for start in ("first", "second"):
            with self.subTest(start):
                self.start_run(prefix)
                values = stored(prefix.driver)
                self.assertEqual(values.get("login"), login, "the saved Uin and password")
                self.assertEqual(values.get("hostname"), b"127.0.0.1\0")
                self.assertEqual(values.get("port"), self.server.auth_port.to_bytes(4, "little"))
        prefix.driver.call("reset")


if __name__ == "__main__":
    unittest.main()
