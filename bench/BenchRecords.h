#pragma once

// The records the engine benchmarks store, the same on both engines so
// their ratios compare: declaration lines of a few companies and months,
// workers and their links, each made from its number.

#include <string>

#include "data/Layouts.h"

namespace vt::bench {

inline DeclaraTra makeLine(int i) {
  DeclaraTra t;
  t.BPS = std::to_string(100000 + i / 1000);
  t.MES = 2460311 + 31 * (i % 3);
  t.PAIS = 1;
  t.TIPO = "DO";
  t.DOCUMENTO = std::to_string(1000000 + i);
  t.TIPOAPORTA = 1;
  t.CONCEPTO = uint16_t(1 + i % 5);
  t.CODCAT = uint16_t(i % 40);
  t.TIPOREMUNERACION = 1;
  t.JORNALES = 30;
  t.HABERES = 25000.5 + i;
  t.TOTALIMPONIBLE = 25000.5 + i;
  t.APORTACION = 1250.03;
  t.DECLARA = 1;
  t.TIPOAPORTACION = 1;
  return t;
}

inline Trabajadores makeWorker(int i) {
  static const char* const kSurnames[] = {"Rodriguez", "Gonzalez", "Fernandez", "Lopez", "Martinez", "Perez"};
  Trabajadores w;
  w.PAIS = 1;
  w.TIPO = i % 10 == 0 ? "PA" : "DO";
  w.DOCUMENTO = std::to_string(10000000 + i);
  w.APELLIDO1 = kSurnames[i % 6];
  w.APELLIDO2 = kSurnames[(i / 6) % 6];
  w.NOMBRE1 = "Juan";
  w.NOMBRE2 = "Carlos";
  w.FECHANAC = 2440000 + i % 15000;
  w.SEXO = 1;
  w.NACIONALIDAD = 1;
  w.DOMICILIO = "Avenida 18 de Julio 1234";
  w.DEPARTAMENTO = "Montevideo";
  w.TELEFONO = "099123456";
  return w;
}

inline TrabEmpre makeLink(int i) {
  TrabEmpre t;
  t.BPS = std::to_string(100000 + i % 50);
  t.RUT = "210000000011";
  t.PAIS = 1;
  t.TIPO = "DO";
  t.DOCUMENTO = std::to_string(1000000 + i);
  t.INGRESO = 2450000 + i % 9000;
  return t;
}

}  // namespace vt::bench
