#pragma once
// A small DXF drawing of every kind of entity the reader draws: a block of
// one line placed by INSERT (scaled 2, turned 90 degrees, in 2 by 2 cells 6
// apart), a line, a circle, an arc, a light polyline whose first segment has
// a bulge of 1 (a half circle), a polyline, an ellipse, a text, a two-line
// MTEXT, a spline and a solid hatch.
namespace {
[[maybe_unused]] const char kDxf[] =
    "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\nB1\n70\n0\n10\n0\n20\n0\n30\n0\n"
    "0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n5\n21\n5\n31\n0\n0\nENDBLK\n0\nENDSEC\n"
    "0\nSECTION\n2\nENTITIES\n"
    "0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n10\n21\n10\n31\n0\n"
    "0\nCIRCLE\n8\n0\n10\n5\n20\n5\n30\n0\n40\n2\n"
    "0\nARC\n8\n0\n10\n5\n20\n5\n30\n0\n40\n3\n50\n0\n51\n90\n"
    "0\nLWPOLYLINE\n8\n0\n90\n3\n70\n1\n10\n0\n20\n0\n42\n1\n10\n4\n20\n0\n10\n4\n20\n4\n"
    "0\nPOLYLINE\n8\n0\n66\n1\n70\n0\n0\nVERTEX\n8\n0\n10\n1\n20\n1\n0\nVERTEX\n8\n0\n10\n2\n20\n3\n0\nSEQEND\n"
    "0\nELLIPSE\n8\n0\n10\n5\n20\n5\n30\n0\n11\n4\n21\n0\n31\n0\n40\n0.5\n41\n0\n42\n6.283185\n"
    "0\nINSERT\n8\n0\n2\nB1\n10\n20\n20\n20\n30\n0\n41\n2\n42\n2\n50\n90\n70\n2\n71\n2\n44\n6\n45\n6\n"
    "0\nTEXT\n8\n0\n10\n1\n20\n8\n30\n0\n40\n1\n1\nHallo\n"
    "0\nMTEXT\n8\n0\n10\n1\n20\n12\n30\n0\n40\n1\n1\nZwei\\PZeilen\n"
    "0\nSPLINE\n8\n0\n70\n8\n71\n3\n72\n8\n73\n4\n40\n0\n40\n0\n40\n0\n40\n0\n40\n1\n40\n1\n40\n1\n40\n1\n"
    "10\n0\n20\n0\n30\n0\n10\n1\n20\n3\n30\n0\n10\n3\n20\n3\n30\n0\n10\n4\n20\n0\n30\n0\n"
    "0\nHATCH\n8\n0\n2\nSOLID\n70\n1\n71\n0\n91\n1\n92\n1\n93\n4\n"
    "72\n1\n10\n30\n20\n0\n11\n32\n21\n0\n72\n1\n10\n32\n20\n0\n11\n32\n21\n2\n"
    "72\n1\n10\n32\n20\n2\n11\n30\n21\n2\n72\n1\n10\n30\n20\n2\n11\n30\n21\n0\n"
    "97\n0\n75\n0\n76\n1\n98\n0\n"
    "0\nENDSEC\n0\nEOF\n";
}
