# Writes a C++ source that holds a table of stock classes as the program's
# rows, made when the program is built rather than read on each run:
#   cmake -DINPUT=classes.csv -DOUTPUT=file.cpp -DNAME=symbol -P EmbedClasses.cmake
# defines   extern const StockClass NAME[];  extern const std::size_t NAME_size;
# The table: number,class,parent,kind,health,countkill,friendly,amount,
# saveamount,ammogive1,ammotype1,ammogive2,ammotype2 after a header line;
# no field holds a comma, a quote, a backslash or a semicolon.
cmake_minimum_required(VERSION 3.25)  # lists keep their empty fields
file(STRINGS "${INPUT}" lines)
list(POP_FRONT lines)

set(kind_monster Monster)
set(kind_ammo Ammo)
set(kind_weapon Weapon)
set(kind_backpack Backpack)
set(kind_health Health)
set(kind_healthpickup HealthPickup)
set(kind_armor Armor)
set(kind_inventory Inventory)
set(kind_custom Custom)
set(kind_spawner Spawner)
set(kind_special Special)
set(kind_other Other)

# Each class's row by its upper-cased name (as hex: a name may hold a $),
# for its children's parent; the first row of a name stands.
set(index 0)
foreach(line IN LISTS lines)
  string(REPLACE "," ";" fields "${line}")
  list(GET fields 1 name)
  string(TOUPPER "${name}" upper)
  string(HEX "${upper}" key)
  if(NOT DEFINED row_${key})
    set(row_${key} ${index})
  endif()
  math(EXPR index "${index} + 1")
endforeach()

set(rows "")
foreach(line IN LISTS lines)
  string(REPLACE "," ";" fields "${line}")
  list(LENGTH fields count)
  if(NOT count EQUAL 13)
    message(FATAL_ERROR "${INPUT}: a row of ${count} fields: ${line}")
  endif()
  list(GET fields 0 number)
  list(GET fields 1 name)
  list(GET fields 2 parent)
  list(GET fields 3 kind)
  if(NOT DEFINED kind_${kind})
    message(FATAL_ERROR "${INPUT}: no kind ${kind}: ${line}")
  endif()
  string(TOUPPER "${name}" upper)
  string(TOUPPER "${parent}" upperParent)
  set(row "{")
  if(NOT number STREQUAL "")
    string(APPEND row ".number = ${number}, ")
  endif()
  string(APPEND row ".name = \"${name}\", .upperName = \"${upper}\", ")
  if(NOT parent STREQUAL "")
    string(HEX "${upperParent}" key)
    string(APPEND row ".upperParent = \"${upperParent}\", ")
    if(DEFINED row_${key})
      string(APPEND row ".parent = ${row_${key}}, ")
    endif()
  endif()
  string(APPEND row ".kind = ClassKind::${kind_${kind}}, .values = {")
  # ClassValues's fields, in the order declared: a designated initializer
  # names them so.
  set(values "")
  foreach(spec "4;health;int" "5;countKill;flag" "6;friendly;flag" "7;amount;int" "8;saveAmount;int"
               "9;ammoGive1;int" "11;ammoGive2;int" "10;ammoType1;name" "12;ammoType2;name")
    list(GET spec 0 at)
    list(GET spec 1 field)
    list(GET spec 2 type)
    list(GET fields ${at} value)
    if(type STREQUAL "flag")
      if(value STREQUAL "1")
        list(APPEND values ".${field} = true")
      endif()
    elseif(NOT value STREQUAL "")
      if(type STREQUAL "name")
        string(TOUPPER "${value}" value)
        set(value "\"${value}\"")
      endif()
      list(APPEND values ".${field} = ${value}")
    endif()
  endforeach()
  list(JOIN values ", " values)
  string(APPEND rows "    ${row}${values}}},\n")
endforeach()
list(LENGTH lines size)

file(WRITE "${OUTPUT}.tmp"
  "// Made by the build from ${INPUT}; not to be edited.\n"
  "#include <cstddef>\n\n"
  "#include \"actors/Classes.h\"\n\n"
  "namespace veskar {\n\n"
  "extern constinit const StockClass ${NAME}[] = {\n${rows}};\n"
  "extern const std::size_t ${NAME}_size = ${size};\n\n"
  "}  // namespace veskar\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
