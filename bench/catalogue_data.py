#!/usr/bin/python3
"""Fills a folder made by `qv-pendrova init` for the report benchmarks:
VEHICLES vehicles in Master.db and REFUELLINGS refuellings of the first
vehicle in Tanken.db, written straight into the table files.

    catalogue_data.py FOLDER VEHICLES REFUELLINGS
"""
import os
import random
import sqlite3
import sys

MAKES = [("VW", "Golf"), ("VW", "Passat Variant"), ("Mercedes-Benz", "Sprinter"),
         ("MAN", "TGL 8.180"), ("Opel", "Astra"), ("Ford", "Transit Custom")]
DRIVERS = ["Müller, Jürgen", "Schmidt, Petra", "Schneider, Klaus", "Fischer, Anja",
           "Weber, Thomas", "Öztürk, Mehmet"]


def main():
    if len(sys.argv) != 4:
        raise SystemExit(__doc__)
    folder, vehicles, refuellings = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    rng = random.Random(13)
    master = sqlite3.connect(os.path.join(folder, "Master.db"))
    master.executemany(
        'INSERT INTO Master (Kennzeichen, Marke, Modell, Fahrer, Status, Erstzulassung, Treibstoff) '
        'VALUES (?, ?, ?, ?, ?, ?, ?)',
        ((f"B-QV {n}", *MAKES[n % len(MAKES)], DRIVERS[n % len(DRIVERS)], "Im Einsatz",
          f"{1 + n % 28:02d}.{1 + n % 12:02d}.{2015 + n % 10}", "Diesel")
         for n in range(1, vehicles + 1)))
    master.commit()
    fuel = sqlite3.connect(os.path.join(folder, "Tanken.db"))
    km = 10000

    def rows():
        nonlocal km
        for n in range(refuellings):
            distance = rng.randint(350, 800)
            km += distance
            litres = round(distance * rng.uniform(0.055, 0.075), 2)
            price = round(rng.uniform(1.55, 1.95), 2)
            yield ("B-QV 1", DRIVERS[n % len(DRIVERS)], km, distance, litres,
                   round(litres * 100 / distance, 2), price, round(litres * price, 2),
                   "2024-01-01")

    fuel.executemany(
        'INSERT INTO Tanken (Kennzeichen, Fahrer, "Km-Stand", Km, Liter, Durchschnitt, Literpreis, '
        'Betrag, Datum) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)', rows())
    fuel.commit()


if __name__ == "__main__":
    main()
