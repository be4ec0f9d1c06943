#!/usr/bin/env python3
"""Encrypts a stock SQLite file into the catalogue format.

Written apart from the reader's code so that a test can check the reader
against it: the header string "SQLite format 3" becomes "MYDB Version  1",
then every page is XORed with the RC4 keystream whose key is the first 16
bytes of the SHA-1 digest of the password; the stream restarts on every page.

usage: encrypt_catalogue.py PLAIN OUT PASSWORD
"""
import hashlib
import sys


def rc4_keystream(key, length):
    state = list(range(256))
    j = 0
    for i in range(256):
        j = (j + state[i] + key[i % len(key)]) & 0xFF
        state[i], state[j] = state[j], state[i]
    stream = bytearray(length)
    i = j = 0
    for n in range(length):
        i = (i + 1) & 0xFF
        j = (j + state[i]) & 0xFF
        state[i], state[j] = state[j], state[i]
        stream[n] = state[(state[i] + state[j]) & 0xFF]
    return bytes(stream)


def xor(data, stream):
    length = len(data)
    value = int.from_bytes(data, "big") ^ int.from_bytes(stream[:length], "big")
    return value.to_bytes(length, "big")


def main():
    plain_path, out_path, password = sys.argv[1], sys.argv[2], sys.argv[3].encode()
    with open(plain_path, "rb") as plain:
        data = bytearray(plain.read())
    if data[:16] != b"SQLite format 3\0":
        sys.exit(f"{plain_path} is not an SQLite database file")
    page_size = int.from_bytes(data[16:18], "big")
    if page_size == 1:
        page_size = 65536
    stream = rc4_keystream(hashlib.sha1(password).digest()[:16], page_size)
    data[:16] = b"MYDB Version  1\0"
    with open(out_path, "wb") as out:
        for start in range(0, len(data), page_size):
            out.write(xor(data[start:start + page_size], stream))


if __name__ == "__main__":
    main()
