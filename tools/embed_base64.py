#!/usr/bin/env python3
"""Writes a C++ header that holds a file as base64 text: embed_base64.py INPUT OUTPUT NAME"""
import base64
import pathlib
import sys

source, target, name = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2]), sys.argv[3]
text = base64.b64encode(source.read_bytes()).decode("ascii")
lines = [f'    "{text[i:i + 96]}"' for i in range(0, len(text), 96)]
target.write_text(
    f"// Generated from {source.name} at build time; do not edit.\n#pragma once\n\n"
    f"inline constexpr const char {name}[] =\n" + "\n".join(lines) + ";\n",
    encoding="ascii")
