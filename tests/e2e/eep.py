"""A small, independent reader of the editor's .eep files, for checking what it saved."""


def table_from_eep(path):
    """The 256 pattern bytes a saved file holds: each record's byte pairs stand swapped."""
    table = bytearray(256)
    with open(path, "rb") as f:
        for raw in f.read().split(b"\r\n"):
            if not raw:
                continue
            line = raw.decode("ascii")
            assert line[0] == ":", line
            count, address, kind = int(line[1:3], 16), int(line[3:7], 16), int(line[7:9], 16)
            if kind != 0:
                continue
            data = bytes.fromhex(line[9:9 + 2 * count])
            for k in range(0, count, 2):
                table[address + k] = data[k + 1]
                table[address + k + 1] = data[k]
    return bytes(table)


def eep_from_table(table):
    """The file the editor writes for a table, built here on its own."""
    lines = []
    for address in range(0, 256, 16):
        chunk = table[address:address + 16]
        swapped = bytearray()
        for k in range(0, 16, 2):
            swapped += bytes([chunk[k + 1], chunk[k]])
        record = bytes([16, address >> 8, address & 0xFF, 0]) + bytes(swapped)
        checksum = (256 - sum(record) % 256) % 256
        lines.append(":" + (record + bytes([checksum])).hex().upper())
    lines.append(":00000001FF")
    return ("\r\n".join(lines) + "\r\n").encode("ascii")
