#!/usr/bin/python3
"""The layer check fails on an upward include or a circle, naming the file and line, and passes a clean tree."""

import pathlib
import subprocess
import sys
import tempfile
import unittest

SCRIPT = pathlib.Path(__file__).resolve().parents[2] / "scripts" / "check-layers"


def check(files):
    """Runs the check over a tree of {path: text}; returns (exit code, output)."""
    with tempfile.TemporaryDirectory() as root:
        for name, text in files.items():
            path = pathlib.Path(root, name)
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text, encoding="utf-8")
        run = subprocess.run([sys.executable, str(SCRIPT), root], capture_output=True, text=True, timeout=30)
        return run.returncode, run.stdout + run.stderr


CLEAN = {
    "db/Database.h": "#pragma once\n",
    "core/AppContext.h": '#include "db/Database.h"\n',
    "ui/RecordGrid.h": '#include "core/AppContext.h"\n#include "db/Database.h"\n',
    "printing/Report.h": '#include "ui/RecordGrid.h"\n',
    "documents/StockIn.h": '#include "printing/Report.h"\n',
    "documents/StockIn.cpp": '#include "documents/StockIn.h"\n#include <QString>\n',
    "app/MainWindow.cpp": '#include "documents/StockIn.h"\n#include "app/Version.h"\n',
}


class CheckLayers(unittest.TestCase):
    def test_a_tree_whose_includes_run_downward_passes(self):
        code, output = check(CLEAN)
        self.assertEqual(code, 0, output)

    def test_faults_are_named_with_file_and_line(self):
        cases = [
            ("a subsystem includes app/", {"documents/StockIn.cpp": '#include "documents/StockIn.h"\n\n#include "app/MainWindow.h"\n'},
             "documents/StockIn.cpp:3: includes app/MainWindow.h"),
            ("db includes a subsystem", {"db/Schema.cpp": '#include "db/Database.h"\n#include "masterdata/InputCode.h"\n',
                                         "masterdata/InputCode.h": "#pragma once\n"},
             "db/Schema.cpp:2: includes masterdata/InputCode.h"),
            ("core includes ui", {"core/Settings.h": '#include "ui/RecordGrid.h"\n'},
             "core/Settings.h:1: includes ui/RecordGrid.h"),
            ("a header and a source close a circle", {"db/Dialect.h": "#pragma once\n",
                                                      "db/Dialect.cpp": '#include "db/Dialect.h"\n#include "db/Database.h"\n',
                                                      "db/Database.h": '#include "db/Dialect.h"\n'},
             "db/Dialect.cpp:2: includes db/Database.h"),
            ("two subsystems use each other", {"views/Stock.cpp": '#include "queries/Query.h"\n',
                                               "queries/Query.h": "#pragma once\n",
                                               "queries/Query.cpp": '#include "views/Stock.h"\n',
                                               "views/Stock.h": "#pragma once\n"},
             "subsystems include one another in a circle"),
            ("a folder on no floor", {"extras/Code.h": '#include "db/Database.h"\n'},
             "extras/Code.h: extras/ is on no floor"),
        ]
        for name, extra, expected in cases:
            with self.subTest(name):
                code, output = check({**CLEAN, **extra})
                self.assertEqual(code, 1, output)
                self.assertIn(expected, output)


if __name__ == "__main__":
    unittest.main()
