# The floors of the program, lowest first: each folder and its floor. A folder
# includes and links only its own floor and lower ones. Read by the floors
# check (VelmoraFloors.cmake) and by the build, which reruns the check when a
# source of one of these folders changes.
set(VELMORA_FLOOR_FOLDERS
  platform services widgets strip clock volume menus switching launcher plugins preferences shell updater)
set(VELMORA_FLOOR_NUMBERS
  0        1        2       3     4     4      4     4         4        4       5           6     6)
