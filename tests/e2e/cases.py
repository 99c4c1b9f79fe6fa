"""The end-to-end cases: the real pelmar.exe under Wine, checked on exit code, standard
output, standard error (stamps checked and stripped) and the test-double net's calls."""
import json
import re
import subprocess

from harness import (HEADER, LOG, NET_DOUBLE, STAMP, USERNAME, VERSION, Case, last_run_in_log,
                     windows_path)

P = re.compile
CANDIDATES = ["srv01", "srv02", "srv03", "srv04"]
USAGE = [
    "  -trennen", "    \tAutomatisches trennen der Netzlaufwerke.",
    "  -verbinden", "    \tAutomatisches verbinden der Netzlaufwerke.",
    "  -version", "    \tZeige Version und beende Pelmar.",
]
USAGE_FULL = [P(r"Usage of Z:\\.*\\prog\\pelmar\.exe:")] + USAGE


def found(where, name="pelmar.ini"):
    return P(r"Filename is: Z:\\.*\\" + where + r"\\" + re.escape(name))


def loaded(where, name="pelmar.ini"):
    return P(r"load settings from file: Z:\\.*\\" + where + r"\\" + re.escape(name))


def server_ip(name, address):
    return f"Return GetServerIP SERVER: {name}, Address: {address}"


def search(hosts, announce=False):
    """What the search over the candidate servers writes."""
    lines = []
    for name in CANDIDATES:
        if announce:
            lines.append(name)
        if name in hosts:
            v4 = [a for a in hosts[name] if ":" not in a]
            lines.append(server_ip(name, v4[-1] if v4 else "<nil>"))
    return lines


def builtin_connect(hosts, attempts, server="srv01"):
    """One call of the built-in share routine; attempts maps a share to its lines."""
    lines = ["pelmar_default", "Using Vandoria(R) defaults: pgm, homes, tausch"]
    lines += search(hosts, announce=True)
    if server in hosts:
        for share in ("pgm", "homes", "tausch"):
            lines.append(f"Verbinde mit Share: {share} an Server: {server}")
            lines += attempts.get(share, [])
    return lines


def map_args(target, path, account, password):
    return ["use", target, path, "/PERSISTENT:NO", "/HOME", "/USER:" + account, password]


def unshare_args(target):
    return ["use", target, "/DELETE", "/YES"]


DEFAULTS = "[Default]\nUser = klasse7a\nPassword = geheim\n"
SHARE_T = "[Tausch]\nlaufwerk = t:\nfreigabe = tausch\nserver = srv01\n"
HOSTS_ALL = {name: [f"127.0.1.{i + 1}"] for i, name in enumerate(CANDIDATES)}
ALL_MAPPED = {s: ["Share MapDevice"] for s in ("pgm", "homes", "tausch")}
BUILTIN_MAPS = [map_args(t, f"\\\\srv01\\{s}", "SCHULE\\klasse7a", "geheim")
                for t, s in (("p:", "pgm"), ("h:", "homes"), ("t:", "tausch"))]
UNSHARE_BUILTIN = [
    "pelmar_default",
    "Trenne Laufwerk: p:", "net use p: /DELETE /YES",
    "Trenne Laufwerk: h:", "net use h: /DELETE /YES",
    "Trenne Laufwerk: t:", "net use t: /DELETE /YES",
]


def last_ipv4_by_resolver(name):
    """The resolver's order for a name, from getent in the same namespace."""
    out = subprocess.run(["getent", "ahosts", name], capture_output=True, text=True).stdout
    v4 = [l.split()[0] for l in out.splitlines() if "STREAM" in l and ":" not in l.split()[0]]
    return v4[-1] if v4 else "<nil>"


def check_last_ipv4(result):
    expected = server_ip("srv01", last_ipv4_by_resolver("srv01"))
    if expected not in result.lines:
        return [f"expected the line {expected!r} (the last address in getent's order)"]
    return []


CASES = [
    # --- command line -----------------------------------------------------------------
    Case("-version prints the version and reads nothing",
         args=["-version", "-verbinden", "-trennen"],
         files={"prog/pelmar.ini": "broken line without delimiter\n"},
         stdout=f"Version: {VERSION}\n", stderr=[], net=[]),
    Case("-version works without standard handles", args=["-version"], no_std_handles=True,
         stdout=None, stderr=None, net=[], log=False),
    Case("-verbinden with -trennen is refused with 4 after reading the settings",
         args=["-verbinden", "-trennen"], files={"prog/pelmar.ini": DEFAULTS},
         code=4, stderr=[found("prog"), "Es ist nur eine Option erlaubt!"], net=[]),
    Case("an unknown flag prints the error and the usage with the path as written",
         args=["-Verbinden"], code=2,
         stderr=["flag provided but not defined: -Verbinden"] + USAGE_FULL, net=[]),
    Case("a bare program name shows as written in the usage", args=["--bogus"], start="bare",
         cwd="prog", code=2,
         stderr=["flag provided but not defined: -bogus", "Usage of pelmar.exe:"] + USAGE),
    Case("-help prints the usage alone", args=["-help"], code=2, stderr=USAGE_FULL),
    Case("-h prints the usage alone", args=["-h", "-version"], code=2, stderr=USAGE_FULL),
    Case("a value that is no boolean", args=["-verbinden=ja"], code=2,
         stderr=['invalid boolean value "ja" for -verbinden: parse error'] + USAGE_FULL),
    Case("bad flag syntax", args=["---v"], code=2, stderr=["bad flag syntax: ---v"] + USAGE_FULL),
    Case("a non-ASCII flag name", args=["-verbindenä"], code=2,
         stderr=["flag provided but not defined: -verbindenä"] + USAGE_FULL),
    Case("a thousand arguments", args=["-trennen=1"] * 999 + ["--version"], stdout=f"Version: {VERSION}\n",
         stderr=[], net=[]),
    Case("an empty argument ends the flags", args=["", "-version"], stdout="", stderr=["no settings found."],
         net=[]),
    Case("-verbinden=false -trennen disconnects",
         args=["-verbinden=false", "--trennen"],
         stderr=["no settings found.", "unshare"] + UNSHARE_BUILTIN,
         net=[unshare_args("p:"), unshare_args("h:"), unshare_args("t:")]),
    Case("-verbinden without a password does nothing and ends with 0",
         args=["-verbinden"], files={"prog/pelmar.ini": "[Default]\nUser = klasse7a\n"},
         stderr=[found("prog")], net=[]),
    Case("without flags and without a display the window fails silently",
         env={"DISPLAY": None}, stderr=["no settings found."], net=[]),

    # --- settings file search -----------------------------------------------------------
    Case("pelmar.ini wins over .pelmar.ini in the program folder",
         args=["-verbinden", "-trennen"], code=4,
         files={"prog/pelmar.ini": DEFAULTS, "prog/.pelmar.ini": DEFAULTS,
                "profile/pelmar.ini": DEFAULTS},
         stderr=[found("prog"), "Es ist nur eine Option erlaubt!"]),
    Case(".pelmar.ini beside the program wins over the profile",
         args=["-verbinden", "-trennen"], code=4,
         files={"prog/.pelmar.ini": DEFAULTS, "profile/pelmar.ini": DEFAULTS},
         stderr=[found("prog", ".pelmar.ini"), "Es ist nur eine Option erlaubt!"]),
    Case("the profile folder is searched second",
         args=["-verbinden", "-trennen"], code=4,
         files={"profile/.pelmar.ini": DEFAULTS, "other/pelmar.ini": DEFAULTS},
         stderr=[found("profile", ".pelmar.ini"), "Es ist nur eine Option erlaubt!"]),
    Case("USERPROFILE unset: only the program folder counts",
         args=["-verbinden", "-trennen"], code=4, env={"USERPROFILE": None},
         files={"profile/pelmar.ini": DEFAULTS},
         stderr=["no settings found.", "Es ist nur eine Option erlaubt!"]),
    Case("started by bare name, the current folder is searched, not the program's",
         args=["-verbinden", "-trennen"], code=4, start="bare", cwd="other",
         files={"other/pelmar.ini": DEFAULTS, "prog/pelmar.ini": DEFAULTS},
         stderr=[found("other"), "Es ist nur eine Option erlaubt!"]),
    Case("a folder named pelmar.ini is taken, and loading it ends with 1",
         args=["-trennen"], code=1, files={"prog/pelmar.ini": None},
         stderr=[found("prog"), P(r"open Z:\\.*\\prog\\pelmar\.ini: .+")], net=[]),

    # --- settings file format -------------------------------------------------------------
    Case("a broken settings file ends every mode but -version with 1 and the fatal line",
         args=["-verbinden"],
         files={"prog/pelmar.ini": "[Default]\nUser = klasse7a\nPassword geheim\n"},
         code=1, stderr=[found("prog"), "key-value delimiter not found: Password ****", ""],
         net=[]),
    Case("an unclosed backquoted password is not shown",
         files={"prog/pelmar.ini": "[Default]\n  `Kennwort` = `geheim\nnoch geheimer\n"},
         code=1, env={"DISPLAY": None},
         stderr=[found("prog"),
                 "missing closing key quote from '`Kennwort ****", "' to '****", "'"], net=[]),
    Case("an unclosed section", files={"prog/pelmar.ini": "[Default\n"}, args=["-trennen"],
         code=1, stderr=[found("prog"), "unclosed section: [Default", ""]),
    Case("a file with BOM and CR LF line ends reads like a plain one",
         args=["-verbinden"],
         files={"prog/pelmar.ini": b"\xef\xbb\xbf[Default]\r\nUser = klasse7a\r\n"
                                   b"Password = geheim\r\nDomain = LERNNETZ\r\n\r\n"
                                   b"[Tausch]\r\nLaufwerk = T:\r\nFreigabe = Tausch\r\n"},
         stderr=[found("prog"), loaded("prog"),
                 "Verwende Benutzername von Eingabefeld, Username: klasse7a",
                 server_ip("srv01", "127.0.1.1"), "Share MapDevice"],
         net=[map_args("t:", "\\\\srv01\\tausch", "LERNNETZ\\klasse7a", "geheim")]),
    Case("references, quotes and continued values reach net as written",
         args=["-verbinden"],
         files={"prog/pelmar.ini":
                "host = srv02\n[Default]\nUser = \"Max Muster\"\nServer = %(host)s\n"
                "Password = `a b\"c\\`\n[Daten]\ntarget = x\\\n   :\nshare = home\n"},
         hosts=HOSTS_ALL,
         stderr=[found("prog"), loaded("prog"), "Verwende domain: SCHULE",
                 "Verwende Benutzername von Eingabefeld, Username: Max Muster"]
                + search(HOSTS_ALL) + ["Share MapDevice"],
         net=[map_args("x:", "\\\\srv01\\Max Muster", "SCHULE\\Max Muster", 'a b"c\\')],
         net_raw=['net use x: "\\\\srv01\\Max Muster" /PERSISTENT:NO /HOME '
                  '"/USER:SCHULE\\Max Muster" "a b\\"c\\\\"']),
    Case("a share section's values are taken as written, references and all",
         args=["-verbinden"], hosts=HOSTS_ALL,
         files={"prog/pelmar.ini": "host = srv02\n" + DEFAULTS + "[Daten]\nshare = d\n"
                "server = %(host)s\n"},
         code=3,
         stderr=[found("prog"), loaded("prog"), "Verwende domain: SCHULE",
                 "Verwende Benutzername von Eingabefeld, Username: klasse7a",
                 "Server %(host)s ist nicht verfügbar!"], net=[]),

    # --- connect run ------------------------------------------------------------------
    Case("no settings file: the built-in shares are connected once each",
         args=["-verbinden"], files={"prog/pelmar.ini": DEFAULTS},
         stderr=[found("prog"), loaded("prog")] + builtin_connect(DEFAULT_HOSTS := {"srv01": ["127.0.1.1"]}, ALL_MAPPED)
                + builtin_connect(DEFAULT_HOSTS, {}) + builtin_connect(DEFAULT_HOSTS, {}),
         net=BUILTIN_MAPS),
    Case("a failed first attempt is retried without credentials",
         args=["-verbinden"], files={"prog/pelmar.ini": DEFAULTS}, net_codes=[1, 0, 1, 1],
         stderr=[found("prog"), loaded("prog")]
                + builtin_connect(DEFAULT_HOSTS, {
                    "pgm": ["Share MapDevice", "net use p: \\\\srv01\\pgm /PERSISTENT:NO"],
                    "homes": ["Share MapDevice", "net use h: \\\\srv01\\homes /PERSISTENT:NO"],
                    "tausch": ["Share MapDevice"]})
                + builtin_connect(DEFAULT_HOSTS, {
                    "homes": ["Share MapDevice"]})
                + builtin_connect(DEFAULT_HOSTS, {}),
         net=[BUILTIN_MAPS[0], ["use", "p:", "\\\\srv01\\pgm", "/PERSISTENT:NO"],
              BUILTIN_MAPS[1], ["use", "h:", "\\\\srv01\\homes", "/PERSISTENT:NO"],
              BUILTIN_MAPS[2], BUILTIN_MAPS[1]]),
    Case("a drive in use is reported and passed over",
         args=["-verbinden"], files={"prog/pelmar.ini": DEFAULTS}, drives_in_use=["h"],
         stderr=[found("prog"), loaded("prog")]
                + builtin_connect(DEFAULT_HOSTS, {"pgm": ["Share MapDevice"],
                                                  "homes": ["Laufwerk h: ist in Benutzung!"],
                                                  "tausch": ["Share MapDevice"]})
                + builtin_connect(DEFAULT_HOSTS, {"homes": ["Laufwerk h: ist in Benutzung!"]})
                + builtin_connect(DEFAULT_HOSTS, {"homes": ["Laufwerk h: ist in Benutzung!"]}),
         net=[BUILTIN_MAPS[0], BUILTIN_MAPS[2]]),
    Case("share sections in file order; Default, DEFAULT and Linux sections passed over",
         args=["-verbinden"], hosts=HOSTS_ALL,
         files={"prog/pelmar.ini":
                DEFAULTS + "Domain = LERNNETZ\n[Daten-Online]\nshare = x\n"
                "[Tausch]\nlaufwerk = t:\nfreigabe = tausch\nserver = srv02\nuser = Lehrer\n"
                "[default]\nshare = pgm\ntarget = p:\n[Linux]\nshare = linux\ntarget = l:\n"
                "[A-B-Linux]\nshare = y\n"},
         stderr=[found("prog"), loaded("prog"), "Linux Section: [Daten Online]",
                 "Share MapDevice",
                 "Verwende Benutzername von Eingabefeld, Username: klasse7a"]
                + search(HOSTS_ALL) + ["Share MapDevice",
                 "Verwende Benutzername von Eingabefeld, Username: klasse7a"]
                + search(HOSTS_ALL) + ["Share MapDevice", "Linux Section: [A B-Linux]"],
         net=[map_args("t:", "\\\\srv02\\tausch", "LERNNETZ\\lehrer", "geheim"),
              map_args("p:", "\\\\srv01\\pgm", "LERNNETZ\\klasse7a", "geheim"),
              map_args("l:", "\\\\srv01\\linux", "LERNNETZ\\klasse7a", "geheim")]),
    Case("a section's own server that does not resolve ends with 3; earlier drives stay",
         args=["-verbinden"],
         files={"prog/pelmar.ini": DEFAULTS + "[A]\nshare = a\ntarget = a:\n"
                "[B]\nshare = b\ntarget = b:\nserver = gone\n[C]\nshare = c\ntarget = c:\n"},
         code=3,
         stderr=[found("prog"), loaded("prog"), "Verwende domain: SCHULE",
                 "Verwende Benutzername von Eingabefeld, Username: klasse7a",
                 server_ip("srv01", "127.0.1.1"), "Share MapDevice",
                 "Verwende domain: SCHULE",
                 "Verwende Benutzername von Eingabefeld, Username: klasse7a",
                 "Server gone ist nicht verfügbar!"],
         net=[map_args("a:", "\\\\srv01\\a", "SCHULE\\klasse7a", "geheim")]),
    Case("a failed connection on the section's own server is reported and the walk goes on",
         args=["-verbinden"], net_codes=[2, 2], hosts=HOSTS_ALL,
         files={"prog/pelmar.ini": DEFAULTS + "[A]\nshare = a\ntarget = a\nserver = srv03\n"
                "user = u\npassword = anders\n[B]\nshare = b\ntarget = b:\nserver = srv04\n"},
         stderr=[found("prog"), loaded("prog"), "Verwende domain: SCHULE", "Share MapDevice",
                 "net use a: \\\\srv03\\a /PERSISTENT:NO",
                 "Freigabe: a am Server: srv03 nicht verbunden, evtl. Benutzer oder Passwort falsch!",
                 "Verwende domain: SCHULE",
                 "Verwende Benutzername von Eingabefeld, Username: klasse7a",
                 "Share MapDevice"],
         net=[map_args("a:", "\\\\srv03\\a", "SCHULE\\u", "anders"),
              ["use", "a:", "\\\\srv03\\a", "/PERSISTENT:NO"],
              map_args("b:", "\\\\srv04\\b", "SCHULE\\klasse7a", "geheim")]),
    Case("the last share section without a share hands over to the built-in shares",
         args=["-verbinden"],
         files={"prog/pelmar.ini": DEFAULTS + "[A]\nshare = a\ntarget = a:\n[B]\ntarget = b:\n"},
         stderr=[found("prog"), loaded("prog"), "Verwende domain: SCHULE",
                 "Verwende Benutzername von Eingabefeld, Username: klasse7a",
                 server_ip("srv01", "127.0.1.1"), "Share MapDevice",
                 "Verwende domain: SCHULE",
                 "Verwende Benutzername von Eingabefeld, Username: klasse7a",
                 server_ip("srv01", "127.0.1.1"), "Share MapDevice"]
                + builtin_connect(DEFAULT_HOSTS, ALL_MAPPED) + builtin_connect(DEFAULT_HOSTS, {})
                + builtin_connect(DEFAULT_HOSTS, {}),
         net=[map_args("a:", "\\\\srv01\\a", "SCHULE\\klasse7a", "geheim"),
              map_args("b:", "\\\\srv01\\", "SCHULE\\klasse7a", "geheim")] + BUILTIN_MAPS),
    Case("an unresolvable default server ends the console connect with 0",
         args=["-verbinden"], files={"prog/pelmar.ini": DEFAULTS + "Server = nirgends\n"},
         stderr=[found("prog"), "Server nirgends nicht verfügbar!"], net=[]),
    Case("first candidate unresolvable: sections without a server connect nothing",
         args=["-verbinden"], hosts={"srv02": ["127.0.1.2"]},
         files={"prog/pelmar.ini": DEFAULTS + "Server = 127.0.0.1\n[A]\nshare = a\ntarget = a:\n"},
         stderr=[found("prog"), P(r"Default Server: 127\.0\.0\.1") if False else loaded("prog"),
                 "Verwende domain: SCHULE",
                 "Verwende Benutzername von Eingabefeld, Username: klasse7a",
                 server_ip("srv02", "127.0.1.2")],
         net=[]),
    Case("two IPv4 addresses: the last in the resolver's order is taken",
         args=["-verbinden"], hosts={"srv01": ["127.0.1.7", "127.0.1.3"]},
         files={"prog/pelmar.ini": DEFAULTS + "[A]\nshare = a\ntarget = a:\n"},
         check=check_last_ipv4, net=[map_args("a:", "\\\\srv01\\a", "SCHULE\\klasse7a", "geheim")]),
    Case("an IPv6-only candidate resolves but has no IPv4 address",
         args=["-verbinden"], hosts={"srv01": ["::1"]},
         files={"prog/pelmar.ini": DEFAULTS + "[A]\nshare = a\ntarget = a:\n"},
         stderr=[found("prog"), loaded("prog"), "Verwende domain: SCHULE",
                 "Verwende Benutzername von Eingabefeld, Username: klasse7a",
                 server_ip("srv01", "<nil>"), "Share MapDevice"],
         net=[map_args("a:", "\\\\srv01\\a", "SCHULE\\klasse7a", "geheim")]),
    Case("address literals resolve without a query",
         args=["-verbinden"], hosts={},
         files={"prog/pelmar.ini": DEFAULTS + "Server = 127.0.0.1\n"
                "[A]\nshare = a\ntarget = a:\nserver = ::1\n"},
         stderr=[found("prog"), loaded("prog"), "Verwende domain: SCHULE",
                 "Verwende Benutzername von Eingabefeld, Username: klasse7a",
                 "Share MapDevice"],
         net=[map_args("a:", "\\\\::1\\a", "SCHULE\\klasse7a", "geheim")]),

    # --- disconnect run ---------------------------------------------------------------
    Case("no settings file: -trennen disconnects p:, h: and t:",
         args=["-trennen"], stderr=["no settings found.", "unshare"] + UNSHARE_BUILTIN,
         net=[unshare_args("p:"), unshare_args("h:"), unshare_args("t:")]),
    Case("-trennen walks the sections; a file without [Default] gains it at the end",
         args=["-trennen"], net_codes=[0, 2],
         files={"prog/pelmar.ini": "[A]\nshare = a\ntarget = a\n"
                "[Daten-Berlin]\nshare = x\n[B]\nshare = b\ntarget = B:\nserver = srv09\n"},
         stderr=[found("prog"), "unshare", loaded("prog"), "DEFAULT",
                 "Verwende domain: SCHULE",
                 "Verwende Benutzername von Eingabefeld, Username: ",
                 server_ip("srv01", "127.0.1.1"), "net use a /DELETE /YES",
                 "Linux Section: [Daten Berlin]",
                 "Verwende domain: SCHULE",
                 "Verwende Benutzername von Eingabefeld, Username: ",
                 "net use b: /DELETE /YES",
                 "umount from Share: b on Server: srv09 nicht möglich.", "Default"],
         net=[unshare_args("a"), unshare_args("b:")]),
    Case("-trennen: the last entry without a share disconnects the built-in drives too",
         args=["-trennen"], hosts={},
         files={"prog/pelmar.ini": DEFAULTS + "[A]\nshare = a\ntarget = a:\nserver = s\n"
                "[B]\ntarget = b:\n"},
         stderr=[found("prog"), "unshare", loaded("prog"), "DEFAULT", "Default",
                 "Verwende domain: SCHULE",
                 "Verwende Benutzername von Eingabefeld, Username: klasse7a",
                 "net use a: /DELETE /YES", "Verwende domain: SCHULE",
                 "Verwende Benutzername von Eingabefeld, Username: klasse7a"]
                + UNSHARE_BUILTIN,
         net=[unshare_args("a:"), unshare_args("p:"), unshare_args("h:"), unshare_args("t:")]),

    # --- bad input ----------------------------------------------------------------------
    Case("a UTF-16 settings file is not read as text and ends with 1",
         args=["-trennen"],
         files={"prog/pelmar.ini": "[Default]\r\nUser = klasse7a\r\n".encode("utf-16")},
         code=1, stderr=[found("prog"), "Einstellungsdatei: Zeile 1 in der ANSI-Codepage 1252 gelesen",
                         P(r"NUL character in line 1: ÿþ\[\\0D\\0e.*\r", re.S)],
         net=[]),
    Case("a 20 MB settings file loads",
         args=["-verbinden", "-trennen"], code=4,
         files={"prog/pelmar.ini": DEFAULTS + "".join(
             f"[L{i}]\nlaufwerk = x:\nfreigabe = f{i}\nserver = srv01\n" for i in range(400000))},
         stderr=[found("prog"), "Es ist nur eine Option erlaubt!"]),
    Case("long non-ASCII user names and passwords reach net unchanged and unwritten",
         args=["-verbinden"],
         files={"prog/pelmar.ini": "[Default]\nUser = " + "Jörg-Ünal " * 200 + "\nPassword = `"
                + "Pässwörd €日本 " * 300 + "`\n" + SHARE_T},
         check=lambda r: [] if r.net_calls and r.net_calls[0]["argv"][7] ==
                ("Pässwörd €日本 " * 300) and "Pässwörd" not in r.stderr
                else ["password mangled or written"]),
    Case("a net that takes a while is waited for",
         args=["-verbinden"], env={"PELMAR_TEST_NETDELAY": "3000"},
         files={"prog/pelmar.ini": DEFAULTS + SHARE_T},
         stderr=[found("prog"), loaded("prog"), "Verwende domain: SCHULE",
                 "Verwende Benutzername von Eingabefeld, Username: klasse7a", "Share MapDevice"],
         net=[map_args("t:", "\\\\srv01\\tausch", "SCHULE\\klasse7a", "geheim")]),
    Case("without TEMP and USERPROFILE the console modes work",
         args=["-trennen"], env={"TEMP": None, "TMP": None, "USERPROFILE": None},
         stderr=["no settings found.", "unshare"] + UNSHARE_BUILTIN,
         net=[unshare_args("p:"), unshare_args("h:"), unshare_args("t:")]),

    # --- passwords, NUL bytes, long command lines, net's place, code pages ------------------
    # Every line a message quotes is masked when it is a password line, however it is written.
    *[Case(f"a password line quoted by an error is masked: {name}", args=["-verbinden"],
           files={"prog/pelmar.ini": text}, code=1, secrets=["Sup3rGeheim!"],
           stderr=[found("prog")] + lines, net=[])
      for name, text, lines in [
          ("the last line of an unclosed quote",
           "[Default]\nUser = `klasse7a\nKennwort = Sup3rGeheim!\n",
           ["missing closing key quote from 'User = `klasse7a", "' to 'Kennwort ****", "'"]),
          ("the last line of an unclosed triple quote",
           '[Default]\nUser = """klasse7a\n  kennWORT = Sup3rGeheim!',
           ['missing closing key quote from \'User = """klasse7a', "' to '  kennWORT ****'"]),
          ("an unclosed quote in a share section",
           "[T]\nlaufwerk = `t:\npasswort = Sup3rGeheim!\n",
           ["missing closing key quote from 'laufwerk = `t:", "' to 'passwort ****", "'"]),
          ("a quoted key with a blank inside",
           '[Default]\n" Password" Sup3rGeheim!\n',
           ['key-value delimiter not found: " Password ****', ""]),
          ("invisible characters before and inside the key",
           "[Default]\n\u200b\ufeffPass\u200bwort Sup3rGeheim!\n",
           ["key-value delimiter not found: \u200b\ufeffPass\u200bwort ****", ""]),
      ]],
    # A NUL byte would cut the value where Windows reads it: the file is refused.
    *[Case(f"a NUL byte {name} refuses the file", args=["-verbinden"],
           files={"prog/pelmar.ini": text.encode()}, code=1, secrets=["Sup3rGeheim!"],
           stderr=[found("prog"), line, ""], net=[])
      for name, text, line in [
          ("in a share name", DEFAULTS + "[T]\nlaufwerk = t:\nfreigabe = tausch\0 x\n",
           "NUL character in line 6: freigabe = tausch\\0 x"),
          ("in a password", "[Default]\nUser = klasse7a\nPassword = Sup3r\0Geheim!\n",
           "NUL character in line 3: Password ****"),
          ("in a server name", DEFAULTS + "Server = srv01\0.evil\n",
           "NUL character in line 4: Server = srv01\\0.evil"),
      ]],
    # The platform cuts a command line past 32,767 characters: such a try is not started,
    # and the retry without credentials follows.
    *[Case(f"a command line too long for the platform is not started: {name}",
           args=["-verbinden"], files={"prog/pelmar.ini": text},
           check=lambda r: [] if not any(len(c["raw"]) > 32767 or "/USER:" in c["raw"]
                                         for c in r.net_calls) else ["a long net line ran"],
           stderr=[found("prog"), loaded("prog")] + domain
                  + ["Verwende Benutzername von Eingabefeld, Username: klasse7a",
                     "Share MapDevice",
                     P(r"net nicht gestartet: die Befehlszeile hat \d+ Zeichen, "
                       r"erlaubt sind 32766"),
                     "net use t: \\\\srv01\\tausch /PERSISTENT:NO"],
           net=[["use", "t:", "\\\\srv01\\tausch", "/PERSISTENT:NO"]])
      for name, text, domain in [
          ("a 40,000-character password",
           "[Default]\nUser = klasse7a\nPassword = " + "x" * 40000 + "\n" + SHARE_T,
           ["Verwende domain: SCHULE"]),
          ("a domain that refers to itself twice",
           DEFAULTS + "Domain = %(Domain)s%(Domain)s\n" + SHARE_T, []),
      ]],
    Case("a 1 MB line of unclosed references reads at once",
         args=["-trennen"],
         files={"prog/pelmar.ini": "[Default]\nUser = " + "%(" * 500000 + ")s\n"},
         stderr=[found("prog"), "unshare", loaded("prog"), "DEFAULT", "Default"]
                + UNSHARE_BUILTIN,
         net=[unshare_args("p:"), unshare_args("h:"), unshare_args("t:")]),
    # net.exe is taken from every absolute folder of PATH, the program's own included.
    Case("net beside the program is found",
         args=["-trennen"], files={"prog/net.exe": NET_DOUBLE},
         env={"PATH": "{case}\\prog;C:\\windows\\system32"},
         stderr=["no settings found.", "unshare"] + UNSHARE_BUILTIN,
         net=[unshare_args("p:"), unshare_args("h:"), unshare_args("t:")]),
    Case("started by bare name in the folder that holds net, as in System32",
         args=["-trennen"], files={"prog/net.exe": NET_DOUBLE}, start="bare", cwd="prog",
         env={"PATH": "C:\\windows;{case}\\prog"},
         stderr=["no settings found.", "unshare"] + UNSHARE_BUILTIN,
         net=[unshare_args("p:"), unshare_args("h:"), unshare_args("t:")]),
    Case("the current folder as such is never searched",
         args=["-trennen"], files={"other/net.exe": NET_DOUBLE}, cwd="other",
         env={"PATH": ".;other;C:\\nowhere"},
         stderr=["no settings found.", "unshare", "pelmar_default"] + [
             line for d in ("p:", "h:", "t:") for line in (
                 f"Trenne Laufwerk: {d}", f"net use {d} /DELETE /YES",
                 "net nicht gefunden: kein net.exe und kein net.com in den Ordnern von PATH")],
         net=[]),
    Case("a net.exe that cannot be started is reported with the system's reason",
         args=["-verbinden"], files={"prog/pelmar.ini": DEFAULTS + SHARE_T,
                                     "other/bin/net.exe": "kein Programm\n"},
         env={"PATH": "{case}\\other\\bin"},
         stderr=[found("prog"), loaded("prog"), "Verwende domain: SCHULE",
                 "Verwende Benutzername von Eingabefeld, Username: klasse7a", "Share MapDevice",
                 P(r"net nicht gestartet: Z:\\.*\\other\\bin\\net\.exe: .+"),
                 "net use t: \\\\srv01\\tausch /PERSISTENT:NO",
                 P(r"net nicht gestartet: Z:\\.*\\other\\bin\\net\.exe: .+"),
                 "Freigabe: tausch am Server: srv01 nicht verbunden, evtl. Benutzer oder "
                 "Passwort falsch!"],
         net=[]),
    # A file that is not UTF-8 was saved in the ANSI code page (1252 here).
    Case("a settings file in the ANSI code page keeps its umlauts",
         args=["-verbinden"], secrets=["grün", "gr\ufffdn"],
         files={"prog/pelmar.ini": ("[Default]\nUser = Jürgen\nPassword = grün\n" + SHARE_T)
                .encode("cp1252")},
         stderr=[found("prog"), "Einstellungsdatei: Zeilen 2, 3 in der ANSI-Codepage 1252 gelesen",
                 loaded("prog"), "Verwende domain: SCHULE",
                 "Verwende Benutzername von Eingabefeld, Username: Jürgen", "Share MapDevice"],
         net=[map_args("t:", "\\\\srv01\\tausch", "SCHULE\\Jürgen", "grün")]),
    # Characters that do not print are escaped when a flag value is quoted.
    Case("unassigned and tag characters in a flag value are escaped",
         args=["-verbinden=\u0378\U000e0001"], code=2,
         stderr=['invalid boolean value "\\u0378\\U000e0001" for -verbinden: parse error']
                + USAGE_FULL),

    # --- a password that hides in another line -------------------------------------------
    # The second half of a password, a password line that a "\\" or an open backquote took
    # into another value, a bare CR, a legacy byte: no password reaches any output, and net
    # gets each password as written or not at all.
    Case("a NUL in the second line of a continued password: the line is masked",
         args=["-verbinden"], secrets=["ZweiteHaelfte", "Sup3r"],
         files={"prog/pelmar.ini": b"[Default]\nUser = klasse7a\nPassword = Sup3r\\\n"
                                   b"ZweiteHaelfte\0\n"},
         code=1, stderr=[found("prog"), "NUL character in line 4: ****", ""], net=[]),
    Case("a NUL in the second line of a backquoted password: the line is masked",
         args=["-verbinden"], secrets=["ZweiteHaelfte", "Sup3r"],
         files={"prog/pelmar.ini": b"[Default]\nUser = klasse7a\nPassword = `Sup3r\n"
                                   b"ZweiteHaelfte\0`\n"},
         code=1, stderr=[found("prog"), "NUL character in line 4: ****", ""], net=[]),
    Case("an open backquote that takes in a continued password: the last line is masked",
         args=["-verbinden"], secrets=["ZweiteHaelfte", "Sup3r"],
         files={"prog/pelmar.ini": b"[Default]\nUser = `klasse7a\nKennwort = Sup3r\\\n"
                                   b"ZweiteHaelfte\n"},
         code=1, stderr=[found("prog"), "missing closing key quote from 'User = `klasse7a",
                         "' to '****", "'"], net=[]),
    Case("a drive whose \\ takes in the password line: the section is refused, the walk goes on",
         args=["-verbinden"], net_codes=[1, 1], secrets=["Kreide2024"],
         files={"prog/pelmar.ini": DEFAULTS + "[Lehrer]\nfreigabe = lehrer\nserver = srv01\n"
                                              "laufwerk = K:\\\npasswort = Kreide2024\n" + SHARE_T},
         stderr=[found("prog"), loaded("prog"),
                 "Verwende domain: SCHULE", "Verwende Benutzername von Eingabefeld, Username: klasse7a",
                 "[Lehrer]: der Wert von „laufwerk“ nimmt Zeile 8 auf – \\ am Zeilenende entfernen",
                 "Verwende domain: SCHULE", "Verwende Benutzername von Eingabefeld, Username: klasse7a",
                 "Share MapDevice", "net use t: \\\\srv01\\tausch /PERSISTENT:NO",
                 "Freigabe: tausch am Server: srv01 nicht verbunden, evtl. Benutzer oder Passwort "
                 "falsch!"],
         net=[map_args("t:", "\\\\srv01\\tausch", "SCHULE\\klasse7a", "geheim"),
              ["use", "t:", "\\\\srv01\\tausch", "/PERSISTENT:NO"]]),
    Case("-trennen: a drive whose \\ takes in the password line is not disconnected",
         args=["-trennen"], secrets=["Kreide2024"],
         files={"prog/pelmar.ini": DEFAULTS + "[Lehrer]\nfreigabe = lehrer\nlaufwerk = K:\\\n"
                                              "passwort = Kreide2024\n" + SHARE_T},
         stderr=[found("prog"), "unshare", loaded("prog"), "DEFAULT", "Default",
                 "Verwende domain: SCHULE", "Verwende Benutzername von Eingabefeld, Username: klasse7a",
                 "[Lehrer]: der Wert von „laufwerk“ nimmt Zeile 7 auf – \\ am Zeilenende entfernen",
                 "Verwende domain: SCHULE", "Verwende Benutzername von Eingabefeld, Username: klasse7a",
                 "net use t: /DELETE /YES"],
         net=[unshare_args("t:")]),
    Case("a user name that the password refers to is neither used nor written",
         args=["-trennen"], secrets=["Zx9Geheim"],
         files={"prog/pelmar.ini": "[Default]\nUser = Zx9Geheim\nPassword = %(User)s\n" + SHARE_T},
         stderr=[found("prog"),
                 "[Default]: der Wert von „User“ ist zugleich ein Kennwort (ein Kennwort verweist "
                 "darauf) und wird nicht verwendet",
                 "unshare", loaded("prog"), "DEFAULT", "Default", "Verwende domain: SCHULE",
                 "Verwende Benutzername von Eingabefeld, Username: ", "net use t: /DELETE /YES"],
         net=[unshare_args("t:")]),
    Case("a bare CR ends a line: user and password read as their author meant",
         args=["-verbinden"], secrets=["Sup3rGeheim!"],
         files={"prog/pelmar.ini": "[Default]\nUser = klasse7a\rPassword = Sup3rGeheim!\n" + SHARE_T},
         stderr=[found("prog"), loaded("prog"), "Verwende domain: SCHULE",
                 "Verwende Benutzername von Eingabefeld, Username: klasse7a", "Share MapDevice"],
         net=[map_args("t:", "\\\\srv01\\tausch", "SCHULE\\klasse7a", "Sup3rGeheim!")]),
    Case("-trennen: a file with CR line ends only reads line by line",
         args=["-trennen"], secrets=["Sup3rGeheim!"],
         files={"prog/pelmar.ini": ("[Default]\nUser = klasse7a\nPassword = Sup3rGeheim!\n"
                                    "[Tausch-linux]\ntarget = /mnt/tausch\n" + SHARE_T)
                .replace("\n", "\r")},
         stderr=[found("prog"), "unshare", loaded("prog"), "DEFAULT", "Default",
                 "Linux Section: [Tausch linux]", "Verwende domain: SCHULE",
                 "Verwende Benutzername von Eingabefeld, Username: klasse7a",
                 "net use t: /DELETE /YES"],
         net=[unshare_args("t:")]),
    Case("a BOM and a legacy byte in the password: the password reaches net as written",
         args=["-verbinden"], secrets=["grün", "gr\ufffdn"],
         files={"prog/pelmar.ini": b"\xef\xbb\xbf[Default]\r\nUser = klasse7a\r\nPassword = gr\xfcn\r\n"
                                   + SHARE_T.encode()},
         stderr=[found("prog"), "Einstellungsdatei: Zeile 3 in der ANSI-Codepage 1252 gelesen",
                 loaded("prog"), "Verwende domain: SCHULE",
                 "Verwende Benutzername von Eingabefeld, Username: klasse7a", "Share MapDevice"],
         net=[map_args("t:", "\\\\srv01\\tausch", "SCHULE\\klasse7a", "grün")]),
    Case("a stray legacy byte in a comment leaves the UTF-8 password as written",
         args=["-verbinden"], secrets=["grün", "grÃ¼n"],
         files={"prog/pelmar.ini": b"[Default]\n; ge\xe4ndert\nUser = klasse7a\n"
                                   b"Password = gr\xc3\xbcn\n" + SHARE_T.encode()},
         stderr=[found("prog"), "Einstellungsdatei: Zeile 2 in der ANSI-Codepage 1252 gelesen",
                 loaded("prog"), "Verwende domain: SCHULE",
                 "Verwende Benutzername von Eingabefeld, Username: klasse7a", "Share MapDevice"],
         net=[map_args("t:", "\\\\srv01\\tausch", "SCHULE\\klasse7a", "grün")]),

    # --- pelmar-check.exe: the console checker ----------------------------------------------
    Case("pelmar-check: a clean file, its report on standard output, exit 0",
         program="pelmar-check.exe", args=["{case}\\prog\\pelmar.ini"],
         files={"prog/pelmar.ini": DEFAULTS + SHARE_T}, stdout=None, stderr=[], net=[],
         check=lambda r: [] if "net use t: \\\\srv01\\tausch /PERSISTENT:NO /HOME "
                               "/USER:SCHULE\\klasse7a ****" in r.stdout
                               and "Befunde: keine" in r.stdout else [f"stdout {r.stdout!r}"]),
    Case("pelmar-check without a file reads the one beside it and names the places it looked",
         program="pelmar-check.exe", files={"prog/pelmar.ini": DEFAULTS + "[B]\ntarget = b:\n"},
         code=3, stdout=None, stderr=[], net=[],
         check=lambda r: [] if "gesucht" in r.stdout and "\\prog\\.pelmar.ini" in r.stdout
                               and "nennt keine Freigabe" in r.stdout else [f"stdout {r.stdout!r}"]),
    Case("pelmar-check -netz: a server of the file that does not resolve ends with 4",
         program="pelmar-check.exe", args=["-netz", "{case}\\prog\\pelmar.ini"],
         files={"prog/pelmar.ini": DEFAULTS + SHARE_T.replace("srv01", "weg")},
         code=4, stdout=None, stderr=[], net=[],
         check=lambda r: [] if "weg: nicht auflösbar" in r.stdout
                               and "srv01: auflösbar" in r.stdout else [f"stdout {r.stdout!r}"]),
    Case("pelmar-check -json: a file that cannot be read is one JSON object with the error",
         program="pelmar-check.exe", args=["-json", "{case}\\prog\\pelmar.ini"],
         files={"prog/pelmar.ini": "[Default]\nKennwort Sup3rGeheim\n"}, code=1, stdout=None,
         stderr=["key-value delimiter not found: Kennwort ****", ""], net=[],
         check=lambda r: [] if json.loads(r.stdout)["exitCode"] == 1 and r.stdout.isascii()
                               and "delimiter" in json.loads(r.stdout)["error"]
                               else [f"stdout {r.stdout!r}"]),
    Case("pelmar-check: a reference of 10,000 characters in [Default] is reported, no crash",
         program="pelmar-check.exe", args=["-json", "{case}\\prog\\pelmar.ini"],
         files={"prog/pelmar.ini": DEFAULTS + "Server = %(" + "x" * 10000 + ")s\n" + SHARE_T},
         code=3, stdout=None, stderr=[], net=[],
         check=lambda r: [] if [f["code"] for f in json.loads(r.stdout)["findings"]]
                               == ["PC002", "PC024"] else [f"stdout {r.stdout[:300]!r}"]),
    Case("pelmar-check: terminal control sequences in a section name are escaped",
         program="pelmar-check.exe", args=["{case}\\prog\\pelmar.ini"],
         files={"prog/pelmar.ini": DEFAULTS + "[Alt \x1b[1A \x1b[2K \x1b[8m]\nlaufwerk = k:\n"
                                              "freigabe = k\n"},
         code=0, stdout=None, stderr=[], net=[],
         check=lambda r: [] if "\x1b" not in r.stdout and "[Alt \\u001b[1A" in r.stdout
                               else [f"stdout {r.stdout!r}"]),
    Case("pelmar-check: a file that cannot be read ends with 1 and pelmar's fatal line",
         program="pelmar-check.exe", args=["{case}\\prog\\pelmar.ini"],
         files={"prog/pelmar.ini": "[Default]\nKennwort Sup3rGeheim\n"}, code=1, stdout="",
         stderr=["key-value delimiter not found: Kennwort ****", ""], net=[]),
]


# --- the log file: LOCALAPPDATA\Pelmar\pelmar.log ------------------------------------------
# Every case of every table also checks its log (harness.check_log): a run past the command
# line leaves its header, exactly standard error's bytes and the closing line with the exit
# code; -version, the usage, command-line errors and pelmar-check leave none. These rows add
# the header's wording, rotation, two runs at once and logs that cannot be written.


def header_is(mode, arguments):
    """The run's header line names the mode and the arguments (and the user)."""
    expected = P(rf"Pelmar {re.escape(VERSION)} gestartet: Modus {re.escape(mode)}, "
                 rf"Argumente {re.escape(arguments)}, Benutzer \"{USERNAME}\", "
                 r'Computer "[^"]+"\n')

    def check(r):
        parts = last_run_in_log(r.log)
        if parts is None:
            return ["no run in the log"]
        m = STAMP.match(parts[0])
        return [] if expected.fullmatch(parts[0][m.end():]) else [f"header {parts[0]!r}"]
    return check


def log_holds(*texts):
    def check(r):
        return [f"the log lacks {t!r}" for t in texts if t not in r.log]
    return check


def all_of(*checks):
    return lambda r: [p for c in checks for p in c(r)]


RETRY_INI = DEFAULTS + SHARE_T
RETRY_LINES = [found("prog"), loaded("prog"), "Verwende domain: SCHULE",
               "Verwende Benutzername von Eingabefeld, Username: klasse7a", "Share MapDevice",
               "net use t: \\\\srv01\\tausch /PERSISTENT:NO"]
RETRY_NET = [map_args("t:", "\\\\srv01\\tausch", "SCHULE\\klasse7a", "geheim"),
             ["use", "t:", "\\\\srv01\\tausch", "/PERSISTENT:NO"]]
BROKEN_INI = "[Default]\nUser = klasse7a\nPassword Sup3rGeheim!\n"
BROKEN_LINES = [found("prog"), "key-value delimiter not found: Password ****", ""]
# A log of exactly 1 MiB, in whole lines.
OLD_LOG = b"".join(b"2026/01/01 07:00:00 alt %07d\n" % i for i in range(1 << 20 // 32))
OLD_LOG += b"x" * ((1 << 20) - len(OLD_LOG) - 1) + b"\n"
assert len(OLD_LOG) == 1 << 20


def rotated(r):
    older = r.folder / LOG.with_suffix(".log.1")
    problems = []
    if not older.exists() or older.read_bytes() != OLD_LOG + b"more\n":
        problems.append("pelmar.log.1 is not the log that grew past 1 MiB")
    if last_run_in_log(r.log) is None or not HEADER.fullmatch(r.log.split("\n")[0][20:]):
        problems.append(f"the new log does not begin with this run: {r.log[:200]!r}")
    return problems


def appended(r):
    older = r.folder / LOG.with_suffix(".log.1")
    problems = ["pelmar.log.1 was made"] if older.exists() else []
    if not r.log.encode().startswith(OLD_LOG) or last_run_in_log(r.log) is None:
        problems.append("the run was not appended to the log of 1 MiB")
    return problems


class Mounted:
    """A file system of its own on the case's LOCALAPPDATA (the tests run in a private mount
    namespace): read-only with a log in it, or full. Notes what the log folder held before
    it is unmounted."""

    def __init__(self, readonly=False, full=False):
        self.readonly, self.full = readonly, full
        self.after = None

    def __call__(self, folder):
        target = folder / "appdata"
        subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", str(target)],
                       check=True)
        if self.readonly:
            (target / "Pelmar").mkdir()
            (target / "Pelmar" / "pelmar.log").write_bytes(b"alt\n")
            subprocess.run(["mount", "-o", "remount,ro", str(target)], check=True)
        if self.full:
            subprocess.run(["dd", "if=/dev/zero", f"of={target / 'filler'}", "bs=4096"],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

        def teardown():
            pelmar = target / "Pelmar"
            self.after = {p.name: p.read_bytes() for p in pelmar.iterdir()} \
                if pelmar.is_dir() else None
            subprocess.run(["umount", str(target)], check=True)
        return teardown

    def check(self, expected):
        return lambda r: [] if self.after == expected else [
            f"the log folder holds {self.after!r}, expected {expected!r}"]


def unchanged(path, content):
    def check(r):
        p = r.folder / path
        got = None if not p.exists() else (b"<folder>" if p.is_dir() else p.read_bytes())
        return [] if got == content else [f"{path} is {got!r}, expected {content!r}"]
    return check


def nothing_at(path):
    return lambda r: [f"{path} was made"] if (r.folder / path).exists() else []


def log_failures():
    """Each way the log cannot be written, for a connect run with a retry and for a broken
    settings file in window mode: standard error, exit code and net calls stay exactly as
    with a log, and nothing says a word about the log."""
    places = [
        ("LOCALAPPDATA unset", lambda: dict(env={"LOCALAPPDATA": None}),
         lambda m: nothing_at("appdata/Pelmar")),
        ("LOCALAPPDATA names a missing folder", lambda: dict(env={"LOCALAPPDATA": "{case}\\gone"}),
         lambda m: nothing_at("gone")),
        ("a folder where the log file should be",
         lambda: dict(files={"appdata/Pelmar/pelmar.log": None}),
         lambda m: unchanged("appdata/Pelmar/pelmar.log", b"<folder>")),
        ("a file where the log folder should be",
         lambda: dict(files={"appdata/Pelmar": "kein Ordner\n"}),
         lambda m: unchanged("appdata/Pelmar", b"kein Ordner\n")),
        ("a read-only profile", lambda: dict(setup=Mounted(readonly=True)),
         lambda m: m.check({"pelmar.log": b"alt\n"})),
        ("a full disk", lambda: dict(setup=Mounted(full=True)),
         lambda m: m.check({"pelmar.log": b""})),
    ]
    rows = []
    for place, extra, effect in places:
        for run, kwargs in (
                ("-verbinden with a retry",
                 dict(args=["-verbinden"], files={"prog/pelmar.ini": RETRY_INI}, net_codes=[1, 0],
                      stderr=RETRY_LINES, net=RETRY_NET)),
                ("window mode, broken settings (exit 1)",
                 dict(files={"prog/pelmar.ini": BROKEN_INI}, code=1, stderr=BROKEN_LINES, net=[],
                      secrets=["Sup3rGeheim!"]))):
            more = extra()
            case = dict(kwargs, **{k: v for k, v in more.items() if k != "files"})
            case["files"] = dict(kwargs["files"], **more.get("files", {}))
            rows.append(Case(f"a log that cannot be written changes nothing: {place}, {run}",
                             log=False, check=effect(more.get("setup")), **case))
    return rows


LOG_CASES = [
    Case("the log of -verbinden: header, standard error's lines with the retry, closing line",
         args=["-verbinden"], files={"prog/pelmar.ini": RETRY_INI}, net_codes=[1, 0],
         stderr=RETRY_LINES, net=RETRY_NET, check=header_is("-verbinden", '"-verbinden"')),
    Case("the log of -trennen", args=["--trennen"],
         stderr=["no settings found.", "unshare"] + UNSHARE_BUILTIN,
         check=header_is("-trennen", '"--trennen"')),
    Case("the log of a broken settings file in window mode holds the reason (exit 1)",
         files={"prog/pelmar.ini": BROKEN_INI}, code=1, stderr=BROKEN_LINES, net=[],
         check=all_of(header_is("Fenster", "keine"),
                      log_holds("key-value delimiter not found: Password ****\n"))),
    Case("the log of a window that cannot be created (no display)", env={"DISPLAY": None},
         args=["/verbinden"], stderr=["no settings found."],
         check=header_is("Fenster", '"/verbinden"')),
    Case("the log of a refused -verbinden (no password)", args=["-verbinden"],
         files={"prog/pelmar.ini": "[Default]\nUser = klasse7a\n"}, stderr=[found("prog")],
         check=header_is("-verbinden", '"-verbinden"')),
    Case("the log of conflicting flags ends with exit code 4", args=["-trennen", "-verbinden"],
         files={"prog/pelmar.ini": DEFAULTS}, code=4,
         stderr=[found("prog"), "Es ist nur eine Option erlaubt!"],
         check=header_is("-verbinden und -trennen", '"-trennen" "-verbinden"')),
    Case("-version writes no log", args=["-version"], stdout=f"Version: {VERSION}\n",
         stderr=[], check=nothing_at("appdata/Pelmar")),
    Case("the usage writes no log", args=["-h"], code=2, stderr=USAGE_FULL,
         check=nothing_at("appdata/Pelmar")),
    Case("a log past 1 MiB becomes pelmar.log.1 and a new log begins", args=["-trennen"],
         files={"appdata/Pelmar/pelmar.log": OLD_LOG + b"more\n",
                "appdata/Pelmar/pelmar.log.1": b"older\n"},
         stderr=["no settings found.", "unshare"] + UNSHARE_BUILTIN, check=rotated),
    Case("a log of exactly 1 MiB is appended to", args=["-trennen"],
         files={"appdata/Pelmar/pelmar.log": OLD_LOG},
         stderr=["no settings found.", "unshare"] + UNSHARE_BUILTIN, check=appended),
    *log_failures(),
]

CASES += LOG_CASES


def two_runs_at_once(harness, tries=3):
    """Two runs that write thousands of lines each, started at once, into one log: every line
    arrives whole and in its run's order, and nothing is lost. Taken again (up to `tries`
    times) when the runs happened not to overlap, which would prove nothing."""
    shared = harness.work / f"shared-appdata-{harness.counter}"
    shared.mkdir()

    def ini(prefix):
        return (f"[Default]\nUser = {prefix}user\nPassword = geheim\n" +
                "".join(f"[{prefix}{i}-lin]\nshare = x\n" for i in range(3000)) + SHARE_T)
    runs = [Case(name, args=[flag], files={"prog/pelmar.ini": ini(name)}, log=False,
                 env={"LOCALAPPDATA": windows_path(shared)})
            for name, flag in (("a", "-verbinden"), ("b", "--verbinden"))]
    log_path = shared / "Pelmar" / "pelmar.log"
    for _ in range(tries):
        log_path.unlink(missing_ok=True)
        results = harness.run_together(runs)
        problems = [f"run {c.name}: {p}" for c, r in zip(runs, results) for p in r.problems]
        if problems:
            return problems
        log = log_path.read_bytes().decode("utf-8", "replace") if log_path.exists() else ""
        if not log.endswith("\n"):
            return ["the log does not end with a line break"]
        if "geheim" in log.lower():
            return ["the password was written to the log"]
        lines = log.split("\n")[:-1]
        closing = [l for l in lines if l[20:] == "Pelmar beendet mit Exit-Code 0"]
        rest = [l for l in lines if l not in closing]
        own = []  # each run's header and standard error's lines, stamps and all
        for case, r in zip(runs, results):
            header = [l for l in rest if STAMP.match(l) and HEADER.fullmatch(l[20:])
                      and f'Argumente "{case.args[0]}",' in l]
            own.append(header[:1] + r.stderr.split("\n")[:-1])
        if len(closing) != 2 or sorted(rest) != sorted(own[0] + own[1]):
            known = set(own[0] + own[1])
            return [f"{len(lines)} lines in the log, {len(own[0]) + len(own[1]) + 2} expected; "
                    f"lines that neither run wrote: {[l for l in rest if l not in known][:3]}"]
        common = set(own[0]) & set(own[1])  # the same text in the same second
        mine = [set(o) - common for o in own]
        for case, o, m in zip(runs, own, mine):
            if [l for l in rest if l in m] != [l for l in o if l in m]:
                return [f"run {case.name}'s lines are out of order in the log"]
        which = [0 if l in mine[0] else 1 for l in rest if l not in common]
        if sum(1 for x, y in zip(which, which[1:]) if x != y) > 1:
            return []
    return [f"the two runs never overlapped in {tries} tries: the test proved nothing"]
