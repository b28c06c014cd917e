// Characters driven by seeded tick scripts over generated terrain.
