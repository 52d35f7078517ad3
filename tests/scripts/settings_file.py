#!/usr/bin/env python3
"""Settings file: a table of "Velmordex.ini" files, each with the warnings the
engine must print at start-up and the values its settings summary must show.
Runs the 64-bit popcnt program (the summary's byte sizes differ in the
32-bit build)."""
import os, re, shutil, subprocess, sys, tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
from transcript import command_for  # noqa: E402
from engine_session import script_args  # noqa: E402

DEFAULTS = {
    "Transposition size": "524288",
    "Pawn hash size": "262144",
    "Aggressivity": "100 (50)",
    "Cowardice": "100 (50)",
    "ResignValue": "800",
    "ResignTimes": "3",
    "UseEGTB": "on",
    "EGTB path": '""',
    "UseBookWeights": "on",
    "UseBookLearning": "on",
    "BookLearningMode": "KILL",
    "VarietyOfPlay": "10",
    "BookLearningBound": "400",
    "UseLearning": "off",
    "UseLearningData": "off",
    "LogLearningIntoFile": "off",
    "Pondering": "on",
}

W = "Velmordex.ini(%d) WARNING: "
HASH_W = W + "Incorrect hash size setting in Velmordex.ini; set to default"
PAWN_W = W + "Incorrect pawn hash size setting in Velmordex.ini; set to default"

# (name, file text or None, expected warning lines, summary values that differ from the defaults)
CASES = [
    ("no file", None, [], {}),
    ("hash 0 MB switches the table off", "TranspositionSizeMb = 0\n", [], {"Transposition size": "0"}),
    ("hash 1 MB", "TranspositionSizeMb=1\n", [], {"Transposition size": str((1 << 20) // 26)}),
    ("hash 1025 MB", "TranspositionSizeMb = 1025\n", [HASH_W % 1], {}),
    ("hash -1 MB reads as unsigned", "TranspositionSizeMb = -1\n", [HASH_W % 1], {}),
    ("hash 2^16 entries", "TranspositionSize = 16\n", [], {"Transposition size": "65536"}),
    ("hash 2^26 entries", "TranspositionSize = 26\n", [HASH_W % 1], {}),
    ("pawn hash 2 MB", "PawnHashSizeMb = 2\n", [], {"Pawn hash size": str((2 << 20) // 34)}),
    ("pawn hash 1025 MB", "PawnHashSizeMb = 1025\n", [PAWN_W % 1], {}),
    ("pawn hash 2^11", "PawnHashSize = 11\n", [PAWN_W % 1], {}),
    ("pawn hash 2^24", "PawnHashSize = 24\n", [PAWN_W % 1], {}),
    ("pawn hash 2^12", "PawnHashSize = 12\n", [], {"Pawn hash size": "4096"}),
    ("aggressivity 301", "Aggressivity = 301\n",
     [W % 1 + "Incorrect AGGRESSIVITY setting; set to 300"], {"Aggressivity": "300 (150)"}),
    ("aggressivity 7", "Aggressivity = 7\n", [], {"Aggressivity": "7 (3)"}),
    ("aggressivity -5", "Aggressivity = -5\n",
     [W % 1 + "Incorrect AGGRESSIVITY setting; set to 0"], {"Aggressivity": "0 (0)"}),
    ("cowardice 400 with CRLF", "Cowardice = 400\r\nCowardice = -1\r\n",
     [W % 1 + "Incorrect COWARDICE setting; set to 300", W % 2 + "Incorrect COWARDICE setting; set to 0"],
     {"Cowardice": "0 (0)"}),
    ("variety", "VarietyOfPlay = 101\nVarietyOfPlay = -1\nVarietyOfPlay = 55\n",
     [W % 1 + "Incorrect VarietyOfPlay setting; set to 100", W % 2 + "Incorrect VarietyOfPlay setting; set to 0"],
     {"VarietyOfPlay": "55"}),
    ("resign and bound within their ranges", "ResignValue = 32767\nResignTimes = 10\nBookLearningBound = 0\n", [],
     {"ResignValue": "32767", "ResignTimes": "10", "BookLearningBound": "0"}),
    ("resign and bound below their ranges",
     "ResignValue = -2147483648\nResignTimes = 0\nBookLearningBound = -1\n",
     [W % 1 + "Incorrect ResignValue setting; set to 0", W % 2 + "Incorrect ResignTimes setting; set to 1",
      W % 3 + "Incorrect BookLearningBound setting; set to 0"],
     {"ResignValue": "0", "ResignTimes": "1", "BookLearningBound": "0"}),
    ("resign and bound above their ranges",
     "ResignValue = 99999999999\nResignTimes = 11\nBookLearningBound = 32768\n",
     [W % 1 + "Incorrect ResignValue setting; set to 32767", W % 2 + "Incorrect ResignTimes setting; set to 10",
      W % 3 + "Incorrect BookLearningBound setting; set to 32767"],
     {"ResignValue": "32767", "ResignTimes": "10", "BookLearningBound": "32767"}),
    ("flags by prefix and case", "Learning = ON\nUseLearningData = t\nLogLearningIntoFile = o\n", [],
     {"UseLearning": "on", "UseLearningData": "on", "LogLearningIntoFile": "on"}),
    ("flags off", "UseBookLearning = false\nUseBookWeights = OFF\nPondering = f\nUseEGTB = off\n", [],
     {"UseBookLearning": "off", "UseBookWeights": "off", "Pondering": "off", "UseEGTB": "off"}),
    ("unknown flag word", "Learning = maybe\nPondering = 1\n",
     [W % 1 + 'Token unknown "maybe"', W % 2 + 'Token unknown "1"'], {}),
    ("book learning mode", "BookLearningMode = Discover\n", [], {"BookLearningMode": "DISCOVER"}),
    ("book learning mode unknown", "BookLearningMode = Discover\nBookLearningMode = x\n",
     [W % 2 + 'Token unknown "x"'], {"BookLearningMode": "DISCOVER"}),
    ("comments, lone keys and unknown keys", ";Aggressivity = 5\nAggressivity\n\nNoSuchKey = 3\nAggressivity = 999\n",
     [W % 4 + 'Unknown key "NoSuchKey"; line ignored', W % 5 + "Incorrect AGGRESSIVITY setting; set to 300"],
     {"Aggressivity": "300 (150)"}),
    # A misspelt key changes nothing and says so, also one that begins with
    # a known key: a longer word is no key.
    ("misspelt keys", "Agressivity = 20\nTranspositonSizeMb = 64\nLearn = on\nResignValues = 500\n",
     [W % 1 + 'Unknown key "Agressivity"; line ignored', W % 2 + 'Unknown key "TranspositonSizeMb"; line ignored',
      W % 3 + 'Unknown key "Learn"; line ignored', W % 4 + 'Unknown key "ResignValues"; line ignored'], {}),
    ("tablebase path keeps its blanks", "UseEGTB = off\nEGTBPath = /no such/tables dir\n", [],
     {"UseEGTB": "off", "EGTB path": '"/no such/tables dir"'}),
    # Paths in Windows form: backslashes read as folder separators, drives
    # and shares refused (a path of nothing else leaves the path before, and
    # no book is loaded from a drive).
    ("paths in Windows form", "UseEGTB = off\nEGTBPath = .\\wdl;;\\tb\\dtz\nEGTBPath = c:\\tablebases\\;\\\\srv\\tb\n"
     "OpeningsBook = C:\\books\\main.vxb\n",
     [W % 3 + 'EGTBPath "c:\\tablebases\\;\\\\srv\\tb" names a Windows drive or share; ignored',
      W % 4 + 'OpeningsBook "C:\\books\\main.vxb" names a Windows drive or share; ignored'],
     {"UseEGTB": "off", "EGTB path": '"./wdl;;/tb/dtz"'}),
    # In a list with other entries, each refused entry is named and left out.
    ("refused entries of a path list", "UseEGTB = off\nEGTBPath = /tb;c:\\tablebases\\;\\\\srv\\tb;.\\wdl\n",
     [W % 2 + 'EGTBPath entry "c:\\tablebases\\" names a Windows drive or share; ignored, the other entries are used',
      W % 2 + 'EGTBPath entry "\\\\srv\\tb" names a Windows drive or share; ignored, the other entries are used'],
     {"UseEGTB": "off", "EGTB path": '"/tb;./wdl"'}),
    # A line of 300 characters is read as a piece of 249 and a piece of 51, each counted as a line.
    ("over-long line counts as two", ";" + "x" * 299 + "\nAggressivity = 301\n",
     [W % 3 + "Incorrect AGGRESSIVITY setting; set to 300"], {"Aggressivity": "300 (150)"}),
    ("bytes above 127 end the line", "Aggressivity = 12\xe9 = 999\n", [], {"Aggressivity": "12 (6)"}),
    # A value that is no number gives the warning and the default, whatever
    # an earlier line set; a number with text glued on counts as the number.
    ("sizes that are no numbers",
     "TranspositionSizeMb = 1\nTranspositionSizeMb = abc\nTranspositionSize = -\n"
     "PawnHashSizeMb = x1\nPawnHashSize = +\n",
     [HASH_W % 2, HASH_W % 3, PAWN_W % 4, PAWN_W % 5], {}),
    ("settings that are no numbers",
     "Aggressivity = 20\nAggressivity = abc\nCowardice = ?\nResignValue = abc\nResignTimes = x\n"
     "VarietyOfPlay = abc\nBookLearningBound = -x\n",
     [W % 2 + "Incorrect AGGRESSIVITY setting; set to 100", W % 3 + "Incorrect COWARDICE setting; set to 100",
      W % 4 + "Incorrect ResignValue setting; set to 800", W % 5 + "Incorrect ResignTimes setting; set to 3",
      W % 6 + "Incorrect VarietyOfPlay setting; set to 10", W % 7 + "Incorrect BookLearningBound setting; set to 400"],
     {}),
    # A value must be one whole decimal number: read as its leading digits,
    # "0x10" would switch the table off, "1e3" give 1 and "12abc" 12. Each
    # such line gets the setting's warning and its default, as a value that
    # is no number at all.
    ("values that are not whole numbers",
     "TranspositionSizeMb = 0x10\nPawnHashSizeMb = 1e3\nAggressivity = 12abc\nCowardice = 3 4\n"
     "TranspositionSize = 16.5\nVarietyOfPlay = 5,5\nPawnHashSize = 0x12\nResignTimes = 2x\n",
     [HASH_W % 1, PAWN_W % 2, W % 3 + "Incorrect AGGRESSIVITY setting; set to 100",
      W % 4 + "Incorrect COWARDICE setting; set to 100", HASH_W % 5,
      W % 6 + "Incorrect VarietyOfPlay setting; set to 10", PAWN_W % 7, W % 8 + "Incorrect ResignTimes setting; set to 3"],
     {}),
    ("whole numbers with a sign, quotes, trailing blanks or a comment",
     'Aggressivity = +150   \nCowardice = "40"\nResignValue = 500 ; centipawns\nTranspositionSizeMb = 000\n', [],
     {"Aggressivity": "150 (75)", "Cowardice": "40 (20)", "ResignValue": "500", "Transposition size": "0"}),
    # A tab is a blank (it used to end the line, losing the value), and a
    # byte-order mark before the first key is skipped.
    ("tabs around the value", "Aggressivity =\t150\nCowardice\t=\t40\t\nLearning\t= on\n", [],
     {"Aggressivity": "150 (75)", "Cowardice": "40 (20)", "UseLearning": "on"}),
    ("byte-order mark", "\xef\xbb\xbfAggressivity = 150\nCowardice = 40\n", [],
     {"Aggressivity": "150 (75)", "Cowardice": "40 (20)"}),
    ("byte-order mark on a later line ends that line",
     "Cowardice = 40\n\xef\xbb\xbfAggressivity = 150\n", [], {"Cowardice": "40 (20)"}),
]

SUMMARY = re.compile(r"^(Transposition size|Pawn hash size) is (\d+) entries \(\d+ bytes\)$|^([A-Za-z ]+?) = (.*?)%?$")


def summary_values(lines):
    values = {}
    for line in lines:
        m = SUMMARY.match(line)
        if not m:
            continue
        if m.group(1):
            values[m.group(1)] = m.group(2)
        elif m.group(3) in DEFAULTS:
            values[m.group(3)] = m.group(4)
    return values


def main():
    _, exe = script_args()
    failures = 0
    for name, text, warnings, changed in CASES:
        work = tempfile.mkdtemp(prefix="vmx_ini_")
        try:
            if text is not None:
                with open(os.path.join(work, "Velmordex.ini"), "wb") as f:
                    f.write(text.encode("latin-1"))
            p = subprocess.run(command_for(exe), cwd=work, input=b"q\n", capture_output=True, timeout=120)
            lines = p.stdout.decode("latin-1").splitlines()
            problems = []
            got_w = [l for l in lines if "WARNING" in l]
            if got_w != warnings:
                problems.append(f"warnings {got_w!r}, expected {warnings!r}")
            expected = dict(DEFAULTS, **changed)
            got = summary_values(lines)
            for key, value in expected.items():
                if got.get(key) != value:
                    problems.append(f"{key}: {got.get(key)!r}, expected {value!r}")
            if p.returncode != 0:
                problems.append(f"exit code {p.returncode}")
            if b"runtime error" in p.stderr or b"AddressSanitizer" in p.stderr:
                problems.append("sanitizer report")
            if problems:
                failures += 1
                print(f"FAIL {name}: " + "; ".join(problems))
            else:
                print(f"ok   {name}")
        finally:
            shutil.rmtree(work, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
