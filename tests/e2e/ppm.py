"""Reading the binary PPM pictures that ImageMagick writes, for the journeys' picture checks."""
import subprocess


def parse_ppm(data):
    """(width, height, pixel bytes r, g, b row by row) of a binary PPM picture."""
    fields, at = [], 0
    while len(fields) < 4:  # magic, width, height, maximum; then one blank and the pixels
        while data[at:at + 1].isspace():
            at += 1
        start = at
        while not data[at:at + 1].isspace():
            at += 1
        fields.append(data[start:at])
    return int(fields[1]), int(fields[2]), data[at + 1:]


def convert_ppm(args):
    """What `convert` makes of the arguments, as parse_ppm gives it."""
    return parse_ppm(subprocess.run(["convert", *args, "-depth", "8", "ppm:-"], check=True,
                                    capture_output=True).stdout)
