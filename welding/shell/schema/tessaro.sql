-- The tables of the delivered database (55) and their secondary indexes. Declared types keep the lengths
-- the program's fields expect; every text column compares without regard to
-- case (JETTEXT); DATETIME columns hold the engine's canonical date text and compare as dates
-- (JETDATE).
-- The program creates no tables: tools/makedb builds the file from this.

CREATE TABLE qs_config (
  config_key VARCHAR(250) COLLATE JETTEXT NOT NULL,
  config_value MEMO COLLATE JETTEXT,
  PRIMARY KEY (config_key)
);
CREATE TABLE qs_kateg (
  kategorie VARCHAR(50) COLLATE JETTEXT NOT NULL,
  sprache VARCHAR(10) COLLATE JETTEXT NOT NULL,
  begriff VARCHAR(100) COLLATE JETTEXT NOT NULL,
  uebersetzung VARCHAR(100) COLLATE JETTEXT,
  sort_nr INTEGER,
  code INTEGER,
  PRIMARY KEY (kategorie, sprache, begriff)
);
CREATE TABLE qs_katkl (
  kategorie VARCHAR(50) COLLATE JETTEXT NOT NULL,
  tablename VARCHAR(64) COLLATE JETTEXT NOT NULL,
  columnname VARCHAR(64) COLLATE JETTEXT NOT NULL,
  PRIMARY KEY (kategorie, tablename, columnname)
);
CREATE TABLE qs_keysv (
  table_name VARCHAR(64) COLLATE JETTEXT NOT NULL,
  maxid INTEGER,
  PRIMARY KEY (table_name)
);
CREATE TABLE qs_userpr (
  user_id INTEGER,
  username NVARCHAR(32) COLLATE JETTEXT,
  formname NVARCHAR(64) COLLATE JETTEXT,
  tablename NVARCHAR(50) COLLATE JETTEXT,
  prohibition INTEGER
);
CREATE TABLE qs_logo (
  logo_id INTEGER NOT NULL,
  bezeichnung VARCHAR(40) COLLATE JETTEXT,
  PRIMARY KEY (logo_id)
);
CREATE TABLE qs_loblb (
  logo_id INTEGER NOT NULL,
  logo LONGBINARY,
  PRIMARY KEY (logo_id)
);
CREATE TABLE qs_help (
  help_id INTEGER NOT NULL,
  formname VARCHAR(64) COLLATE JETTEXT,
  controlname VARCHAR(64) COLLATE JETTEXT,
  helptext MEMO COLLATE JETTEXT,
  PRIMARY KEY (help_id)
);
CREATE TABLE qs_stoff (
  werkstoff_id INTEGER NOT NULL,
  bemerkung VARCHAR(100) COLLATE JETTEXT,
  bezeichnung VARCHAR(40) COLLATE JETTEXT,
  bezeichnung_alt VARCHAR(40) COLLATE JETTEXT,
  druckbez_1 VARCHAR(40) COLLATE JETTEXT,
  gruppe_adhp VARCHAR(5) COLLATE JETTEXT,
  gruppe_asme VARCHAR(5) COLLATE JETTEXT,
  gruppe_en2004 VARCHAR(5) COLLATE JETTEXT,
  gruppe_en287 VARCHAR(5) COLLATE JETTEXT,
  gruppe_en288 VARCHAR(5) COLLATE JETTEXT,
  gruppen_nr VARCHAR(10) COLLATE JETTEXT,
  normblatt_id INTEGER,
  p_nr VARCHAR(20) COLLATE JETTEXT,
  uns_nr VARCHAR(20) COLLATE JETTEXT,
  vd_tuevbl_nr VARCHAR(20) COLLATE JETTEXT,
  verwendung VARCHAR(20) COLLATE JETTEXT,
  werkstoff_nr VARCHAR(20) COLLATE JETTEXT,
  PRIMARY KEY (werkstoff_id)
);
CREATE TABLE qs_blatt (
  normblatt_id INTEGER NOT NULL,
  ausgabedatum DATETIME COLLATE JETDATE,
  bemerkung VARCHAR(100) COLLATE JETTEXT,
  datum VARCHAR(10) COLLATE JETTEXT,
  gruppe VARCHAR(20) COLLATE JETTEXT,
  norm VARCHAR(30) COLLATE JETTEXT,
  normblatt_name VARCHAR(80) COLLATE JETTEXT,
  nummer VARCHAR(15) COLLATE JETTEXT,
  revision VARCHAR(10) COLLATE JETTEXT,
  status VARCHAR(10) COLLATE JETTEXT,
  teil VARCHAR(30) COLLATE JETTEXT,
  titel VARCHAR(255) COLLATE JETTEXT,
  PRIMARY KEY (normblatt_id)
);
CREATE TABLE qs_gas (
  gas_id INTEGER NOT NULL,
  bemerkung VARCHAR(100) COLLATE JETTEXT,
  din_bezeichnung VARCHAR(40) COLLATE JETTEXT,
  druckfeld1 VARCHAR(40) COLLATE JETTEXT,
  druckfeld2 VARCHAR(40) COLLATE JETTEXT,
  hersteller VARCHAR(20) COLLATE JETTEXT,
  klassifizierung VARCHAR(20) COLLATE JETTEXT,
  kurzbezeichnung VARCHAR(20) COLLATE JETTEXT,
  markenname VARCHAR(40) COLLATE JETTEXT,
  PRIMARY KEY (gas_id)
);
CREATE TABLE qs_pulvr (
  schwpulver_id INTEGER NOT NULL,
  art VARCHAR(20) COLLATE JETTEXT,
  bemerkung VARCHAR(100) COLLATE JETTEXT,
  druckbez_1 VARCHAR(40) COLLATE JETTEXT,
  en_norm VARCHAR(40) COLLATE JETTEXT,
  hersteller VARCHAR(20) COLLATE JETTEXT,
  herstellerbez VARCHAR(40) COLLATE JETTEXT,
  normbezeichnung VARCHAR(20) COLLATE JETTEXT,
  ruecktroknung VARCHAR(20) COLLATE JETTEXT,
  tuev_kennblatt VARCHAR(40) COLLATE JETTEXT,
  verwendung VARCHAR(50) COLLATE JETTEXT,
  PRIMARY KEY (schwpulver_id)
);
CREATE TABLE qs_szw (
  szw_id INTEGER NOT NULL,
  a_nr VARCHAR(20) COLLATE JETTEXT,
  aws_nr VARCHAR(20) COLLATE JETTEXT,
  bemerkung VARCHAR(200) COLLATE JETTEXT,
  din_bezeichnung VARCHAR(40) COLLATE JETTEXT,
  druckbez_1 VARCHAR(50) COLLATE JETTEXT,
  druckbez_2 VARCHAR(50) COLLATE JETTEXT,
  durchmesser DOUBLE,
  f_nr VARCHAR(20) COLLATE JETTEXT,
  hersteller VARCHAR(40) COLLATE JETTEXT,
  herstellerbez VARCHAR(40) COLLATE JETTEXT,
  laenge INTEGER,
  normblatt_id INTEGER,
  polung VARCHAR(10) COLLATE JETTEXT,
  prozess VARCHAR(20) COLLATE JETTEXT,
  ruecktrocknung VARCHAR(40) COLLATE JETTEXT,
  sfa_nr VARCHAR(20) COLLATE JETTEXT,
  szw_art VARCHAR(30) COLLATE JETTEXT,
  tuev_kennblatt VARCHAR(20) COLLATE JETTEXT,
  umhuellung VARCHAR(2) COLLATE JETTEXT,
  umhuellungstyp VARCHAR(10) COLLATE JETTEXT,
  werkstoff_nr VARCHAR(20) COLLATE JETTEXT,
  PRIMARY KEY (szw_id)
);
CREATE TABLE qs_skizz (
  skizze_id INTEGER NOT NULL,
  abm_a VARCHAR(20) COLLATE JETTEXT,
  abm_b VARCHAR(20) COLLATE JETTEXT,
  abm_c VARCHAR(20) COLLATE JETTEXT,
  abm_d VARCHAR(20) COLLATE JETTEXT,
  abm_e VARCHAR(20) COLLATE JETTEXT,
  abm_f VARCHAR(20) COLLATE JETTEXT,
  abm_g VARCHAR(20) COLLATE JETTEXT,
  abm_h VARCHAR(20) COLLATE JETTEXT,
  abm_i VARCHAR(20) COLLATE JETTEXT,
  abm_j VARCHAR(20) COLLATE JETTEXT,
  alfa_bis SMALLINT,
  alfa_von SMALLINT,
  b_bis SMALLINT,
  b_von SMALLINT,
  bemerkung VARCHAR(150) COLLATE JETTEXT,
  bemerkung_en NVARCHAR(150) COLLATE JETTEXT,
  beta_bis SMALLINT,
  beta_von SMALLINT,
  bezeichnung VARCHAR(40) COLLATE JETTEXT,
  bild_nr VARCHAR(20) COLLATE JETTEXT,
  c_bis SMALLINT,
  c_von SMALLINT,
  h VARCHAR(20) COLLATE JETTEXT,
  kennzahl VARCHAR(10) COLLATE JETTEXT,
  nahtvorbereitung VARCHAR(50) COLLATE JETTEXT,
  norm VARCHAR(40) COLLATE JETTEXT,
  prozess VARCHAR(40) COLLATE JETTEXT,
  t_bis SMALLINT,
  t_von SMALLINT,
  variante VARCHAR(20) COLLATE JETTEXT,
  PRIMARY KEY (skizze_id)
);
CREATE TABLE qs_skblb (
  skizze_id INTEGER NOT NULL,
  bild LONGBINARY,
  PRIMARY KEY (skizze_id)
);
CREATE TABLE qs_sklage (
  sklage_id INTEGER NOT NULL,
  bezeichnung VARCHAR(40) COLLATE JETTEXT,
  skizze_id INTEGER,
  variante VARCHAR(20) COLLATE JETTEXT,
  PRIMARY KEY (sklage_id)
);
CREATE TABLE qs_sklageblb (
  sklage_id INTEGER NOT NULL,
  bild LONGBINARY,
  PRIMARY KEY (sklage_id)
);
CREATE TABLE qs_firma (
  firma_id INTEGER NOT NULL,
  bemerkung VARCHAR(100) COLLATE JETTEXT,
  email VARCHAR(40) COLLATE JETTEXT,
  land VARCHAR(5) COLLATE JETTEXT,
  name VARCHAR(70) COLLATE JETTEXT,
  ort VARCHAR(40) COLLATE JETTEXT,
  plz VARCHAR(10) COLLATE JETTEXT,
  strasse VARCHAR(40) COLLATE JETTEXT,
  telefax VARCHAR(20) COLLATE JETTEXT,
  telefon VARCHAR(20) COLLATE JETTEXT,
  PRIMARY KEY (firma_id)
);
CREATE TABLE qs_tempverl (
  tempverlauf_id INTEGER NOT NULL,
  bild_nr VARCHAR(20) COLLATE JETTEXT,
  variante VARCHAR(20) COLLATE JETTEXT,
  bezeichnung VARCHAR(40) COLLATE JETTEXT,
  bemerkung VARCHAR(100) COLLATE JETTEXT,
  PRIMARY KEY (tempverlauf_id)
);
CREATE TABLE qs_tempvblb (
  tempverlauf_id INTEGER NOT NULL,
  bild LONGBINARY,
  PRIMARY KEY (tempverlauf_id)
);
CREATE TABLE qs_wb (
  wb_id INTEGER NOT NULL,
  werkstoff_id INTEGER,
  werkstoff_1 INTEGER,
  werkstoff_2 INTEGER,
  bemerkung VARCHAR(100) COLLATE JETTEXT,
  PRIMARY KEY (wb_id)
);
CREATE TABLE qs_ntabm (
  naht_abm_id INTEGER NOT NULL,
  bezeichnung VARCHAR(40) COLLATE JETTEXT,
  PRIMARY KEY (naht_abm_id)
);
CREATE TABLE qs_man_prfstelle (
  prfstelle_id INTEGER NOT NULL,
  bezeichnung VARCHAR(100) COLLATE JETTEXT,
  PRIMARY KEY (prfstelle_id)
);
CREATE TABLE qs_man_rem (
  rem_id INTEGER NOT NULL,
  bemerkung VARCHAR(250) COLLATE JETTEXT,
  PRIMARY KEY (rem_id)
);
CREATE TABLE qs_pruefer (
  pruefer_id INTEGER NOT NULL,
  name VARCHAR(40) COLLATE JETTEXT,
  PRIMARY KEY (pruefer_id)
);
CREATE TABLE qs_auftr (
  auftrag_id INTEGER NOT NULL,
  auftrags_nr VARCHAR(20) COLLATE JETTEXT,
  bemerkung VARCHAR(200) COLLATE JETTEXT,
  benennung VARCHAR(30) COLLATE JETTEXT,
  eingabedatum DATETIME COLLATE JETDATE,
  kennwort VARCHAR(40) COLLATE JETTEXT,
  kunde VARCHAR(20) COLLATE JETTEXT,
  pqr_nr VARCHAR(40) COLLATE JETTEXT,
  zeichnungs_nr VARCHAR(40) COLLATE JETTEXT,
  PRIMARY KEY (auftrag_id)
);
CREATE TABLE qs_auftr_doku (
  auftr_doku_id INTEGER NOT NULL,
  auftrag_id INTEGER,
  bemerkung VARCHAR(200) COLLATE JETTEXT,
  bereich VARCHAR(20) COLLATE JETTEXT,
  dokument VARCHAR(40) COLLATE JETTEXT,
  erstellt_am DATETIME COLLATE JETDATE,
  erstellt_durch VARCHAR(20) COLLATE JETTEXT,
  geprueft_am DATETIME COLLATE JETDATE,
  geprueft_durch VARCHAR(20) COLLATE JETTEXT,
  gruppe VARCHAR(40) COLLATE JETTEXT,
  pfad VARCHAR(250) COLLATE JETTEXT,
  revidiert_am DATETIME COLLATE JETDATE,
  revidiert_durch VARCHAR(20) COLLATE JETTEXT,
  revision SMALLINT,
  sprache VARCHAR(2) COLLATE JETTEXT,
  titel VARCHAR(100) COLLATE JETTEXT,
  PRIMARY KEY (auftr_doku_id)
);
CREATE TABLE qs_naht (
  naht_id INTEGER NOT NULL,
  auftrag_id INTEGER,
  durchmesser_1 DOUBLE,
  durchmesser_2 DOUBLE,
  eingabedatum DATETIME COLLATE JETDATE,
  naht_nr VARCHAR(20) COLLATE JETTEXT,
  plattierung_1 DOUBLE,
  plattierung_2 DOUBLE,
  teil_halbzeug_1 VARCHAR(20) COLLATE JETTEXT,
  teil_halbzeug_2 VARCHAR(20) COLLATE JETTEXT,
  wanddicke_1 DOUBLE,
  wanddicke_2 DOUBLE,
  werkstoff_1 INTEGER,
  werkstoff_2 INTEGER,
  PRIMARY KEY (naht_id)
);
CREATE TABLE qs_wps (
  wps_id INTEGER NOT NULL,
  abm_a VARCHAR(20) COLLATE JETTEXT,
  abm_b VARCHAR(20) COLLATE JETTEXT,
  abm_c VARCHAR(20) COLLATE JETTEXT,
  abm_d VARCHAR(20) COLLATE JETTEXT,
  abm_e VARCHAR(20) COLLATE JETTEXT,
  abm_f VARCHAR(20) COLLATE JETTEXT,
  abm_g VARCHAR(20) COLLATE JETTEXT,
  abm_h VARCHAR(20) COLLATE JETTEXT,
  abm_i VARCHAR(20) COLLATE JETTEXT,
  abm_j VARCHAR(20) COLLATE JETTEXT,
  abnahmegesell VARCHAR(40) COLLATE JETTEXT,
  abnahmevorschr VARCHAR(40) COLLATE JETTEXT,
  arbeitsprf_jn INTEGER,
  ausfuehrung VARCHAR(20) COLLATE JETTEXT,
  bewertungsgr VARCHAR(30) COLLATE JETTEXT,
  dokument_nr VARCHAR(40) COLLATE JETTEXT,
  erstellt_am DATETIME COLLATE JETDATE,
  erstellt_durch VARCHAR(20) COLLATE JETTEXT,
  gb_dicke_bis DOUBLE,
  gb_dicke_von DOUBLE,
  gb_durchm_bis DOUBLE,
  gb_durchm_von DOUBLE,
  geprueft_am DATETIME COLLATE JETDATE,
  geprueft_durch VARCHAR(20) COLLATE JETTEXT,
  hersteller VARCHAR(50) COLLATE JETTEXT,
  markiert_jn INTEGER,
  naht_id INTEGER,
  nahtart VARCHAR(30) COLLATE JETTEXT,
  nahtoberflbearb VARCHAR(30) COLLATE JETTEXT,
  nahtvorbereit VARCHAR(40) COLLATE JETTEXT,
  pqr_id INTEGER,
  pqr_nr VARCHAR(40) COLLATE JETTEXT,
  revision INTEGER,
  schweisserprf VARCHAR(20) COLLATE JETTEXT,
  skizze_1_id INTEGER,
  skizze_bemerkung VARCHAR(100) COLLATE JETTEXT,
  sklage_id INTEGER,
  verfahrensprf VARCHAR(20) COLLATE JETTEXT,
  verwendung VARCHAR(40) COLLATE JETTEXT,
  wb_abkuehl_bis INTEGER,
  wb_abkuehl_luft_jn INTEGER,
  wb_abkuehl_verz_jn INTEGER,
  wb_abkuehlrate INTEGER,
  wb_abschrecken_jn INTEGER,
  wb_aufheizrate INTEGER,
  wb_aufheizrate_jn INTEGER,
  wb_haltezeit INTEGER,
  wb_temp INTEGER,
  wb_temp_minus INTEGER,
  wb_temp_plus INTEGER,
  wb_tempverlauf INTEGER,
  wb_ueberw VARCHAR(20) COLLATE JETTEXT,
  wb_gluehtmp NUMBER,
  wb_vw_temp_bis INTEGER,
  wb_vw_temp_von INTEGER,
  wb_vw_ueberw VARCHAR(20) COLLATE JETTEXT,
  wb_vw_waermeeinbr VARCHAR(30) COLLATE JETTEXT,
  wb_vw_zeit VARCHAR(20) COLLATE JETTEXT,
  wb_waermeeinbr VARCHAR(30) COLLATE JETTEXT,
  wb_wassergluehen VARCHAR(40) COLLATE JETTEXT,
  wb_za_haltezeit INTEGER,
  wb_za_temp_bis INTEGER,
  wb_za_temp_von INTEGER,
  wb_za_ueberw VARCHAR(20) COLLATE JETTEXT,
  wb_zl_temp_bis INTEGER,
  wb_zl_temp_von INTEGER,
  wb_zl_ueberw VARCHAR(20) COLLATE JETTEXT,
  weitere_info VARCHAR(250) COLLATE JETTEXT,
  wolframelektr VARCHAR(20) COLLATE JETTEXT,
  wps_auftrags_nr VARCHAR(20) COLLATE JETTEXT,
  wps_bemerkung VARCHAR(250) COLLATE JETTEXT,
  wps_kunde VARCHAR(20) COLLATE JETTEXT,
  wps_nr VARCHAR(40) COLLATE JETTEXT,
  wps_status VARCHAR(20) COLLATE JETTEXT,
  wps_type VARCHAR(20) COLLATE JETTEXT,
  wurzelbearb VARCHAR(30) COLLATE JETTEXT,
  PRIMARY KEY (wps_id)
);
CREATE TABLE qs_wpsna (
  wps_nahtaufb_id INTEGER NOT NULL,
  muster_jn INTEGER,
  nahtaufbau VARCHAR(20) COLLATE JETTEXT,
  ordnungszahl INTEGER,
  wps_id INTEGER,
  PRIMARY KEY (wps_nahtaufb_id)
);
CREATE TABLE qs_wpsfl (
  wps_swfolge_id INTEGER NOT NULL,
  ausfugen VARCHAR(40) COLLATE JETTEXT,
  badsicherung VARCHAR(40) COLLATE JETTEXT,
  drahtvorschub_b DOUBLE,
  drahtvorschub_v DOUBLE,
  durchmesser VARCHAR(20) COLLATE JETTEXT,
  formiergas INTEGER,
  formiergasfl_b INTEGER,
  formiergasfl_v INTEGER,
  geschw_bis INTEGER,
  geschw_von INTEGER,
  grundstr_dauer INTEGER,
  grundstrom_bis INTEGER,
  grundstrom_von INTEGER,
  impulsstr_dauer INTEGER,
  impulsstrom_bis INTEGER,
  impulsstrom_von INTEGER,
  kontaktduesenab INTEGER,
  lagenanzahl VARCHAR(10) COLLATE JETTEXT,
  pendelbreite VARCHAR(30) COLLATE JETTEXT,
  pendelfreq_bis INTEGER,
  pendelfreq_von INTEGER,
  polaritaet VARCHAR(30) COLLATE JETTEXT,
  prozess VARCHAR(20) COLLATE JETTEXT,
  pulsfrequenz DOUBLE,
  schutzgas INTEGER,
  schutzgasfl_b INTEGER,
  schutzgasfl_v INTEGER,
  schwposition VARCHAR(20) COLLATE JETTEXT,
  schwpulver_id INTEGER,
  spannung_bis INTEGER,
  spannung_von INTEGER,
  strom_bis INTEGER,
  strom_von INTEGER,
  szw_id INTEGER,
  trocknung VARCHAR(50) COLLATE JETTEXT,
  tropfenuebergang VARCHAR(40) COLLATE JETTEXT,
  wolframelektr VARCHAR(20) COLLATE JETTEXT,
  wps_nahtaufb_id INTEGER,
  PRIMARY KEY (wps_swfolge_id)
);
CREATE TABLE qs_pqr (
  pqr_id INTEGER NOT NULL,
  abmessung VARCHAR(20) COLLATE JETTEXT,
  abmessung2 VARCHAR(20) COLLATE JETTEXT,
  archiv_jn BIT,
  ausfuehrungsart VARCHAR(20) COLLATE JETTEXT,
  beam_type VARCHAR(40) COLLATE JETTEXT,
  bemerkung VARCHAR(200) COLLATE JETTEXT,
  datum_gueltig DATETIME COLLATE JETDATE,
  datum_schw DATETIME COLLATE JETDATE,
  durchm_bis DOUBLE,
  durchm_von DOUBLE,
  gas1 INTEGER,
  gas2 INTEGER,
  gas3 INTEGER,
  gb_durchm_bis SMALLINT,
  gb_durchm_von SMALLINT,
  gb_tamass_bis DOUBLE,
  gb_tamass_von DOUBLE,
  gueltig_durch VARCHAR(20) COLLATE JETTEXT,
  haltezeit INTEGER,
  interne_nr VARCHAR(20) COLLATE JETTEXT,
  kunde VARCHAR(20) COLLATE JETTEXT,
  pqr_abkuehlung VARCHAR(30) COLLATE JETTEXT,
  pqr_abnahme VARCHAR(30) COLLATE JETTEXT,
  pqr_ausfuehrung VARCHAR(30) COLLATE JETTEXT,
  pqr_gluehart VARCHAR(30) COLLATE JETTEXT,
  pqr_halbzeug VARCHAR(40) COLLATE JETTEXT,
  pqr_naht_typ VARCHAR(20) COLLATE JETTEXT,
  pqr_nahtart VARCHAR(40) COLLATE JETTEXT,
  pqr_nr VARCHAR(20) COLLATE JETTEXT,
  pqr_position VARCHAR(20) COLLATE JETTEXT,
  pqr_position_gb VARCHAR(20) COLLATE JETTEXT,
  pqr_prozess VARCHAR(40) COLLATE JETTEXT,
  pqr_prozess1 VARCHAR(20) COLLATE JETTEXT,
  pqr_prozess2 VARCHAR(20) COLLATE JETTEXT,
  pqr_prozess3 VARCHAR(20) COLLATE JETTEXT,
  pqr_regelwerk VARCHAR(40) COLLATE JETTEXT,
  pqr_revision INTEGER,
  pqr_status VARCHAR(20) COLLATE JETTEXT,
  prftemp VARCHAR(10) COLLATE JETTEXT,
  pulver INTEGER,
  regeltemp_bis INTEGER,
  regeltemp_von INTEGER,
  rev_datum DATETIME COLLATE JETDATE,
  schwpulver_id1 INTEGER,
  schwpulver_id2 INTEGER,
  schwpulver_id3 INTEGER,
  szw1 INTEGER,
  szw2 INTEGER,
  szw3 INTEGER,
  tamass_bis DOUBLE,
  tamass_bis2 DOUBLE,
  tamass_bis3 DOUBLE,
  tamass_geschw1 DOUBLE,
  tamass_geschw2 DOUBLE,
  tamass_geschw3 DOUBLE,
  tamass_von DOUBLE,
  tamass_von2 DOUBLE,
  tamass_von3 DOUBLE,
  tuev_nr VARCHAR(20) COLLATE JETTEXT,
  verlaeng_durch VARCHAR(40) COLLATE JETTEXT,
  vorwaermung_tv VARCHAR(10) COLLATE JETTEXT,
  wb_jn VARCHAR(1) COLLATE JETTEXT,
  werkstoff1 INTEGER,
  werkstoff2 INTEGER,
  zwischenlagen_tz SMALLINT,
  PRIMARY KEY (pqr_id)
);
CREATE TABLE qs_pqr_doku (
  pqr_doku_id INTEGER NOT NULL,
  bemerkung VARCHAR(200) COLLATE JETTEXT,
  erstell_am DATETIME COLLATE JETDATE,
  erstellt_durch VARCHAR(20) COLLATE JETTEXT,
  geprueft_am DATETIME COLLATE JETDATE,
  geprueft_durch VARCHAR(20) COLLATE JETTEXT,
  pfad VARCHAR(250) COLLATE JETTEXT,
  pqr_id INTEGER,
  revidiert_am DATETIME COLLATE JETDATE,
  revidiert_durch VARCHAR(20) COLLATE JETTEXT,
  revision SMALLINT,
  sprache VARCHAR(2) COLLATE JETTEXT,
  titel VARCHAR(100) COLLATE JETTEXT,
  PRIMARY KEY (pqr_doku_id)
);
CREATE TABLE qs_pqrwp (
  wps_revision INTEGER NOT NULL,
  pqr_id INTEGER NOT NULL,
  PRIMARY KEY (wps_revision, pqr_id)
);
CREATE TABLE qs_persn (
  schweisser_id INTEGER NOT NULL,
  abteilung VARCHAR(20) COLLATE JETTEXT,
  bemerkung VARCHAR(100) COLLATE JETTEXT,
  beschaeftigt VARCHAR(100) COLLATE JETTEXT,
  einsatz_ort VARCHAR(50) COLLATE JETTEXT,
  firma_id INTEGER,
  geburtsdatum DATETIME COLLATE JETDATE,
  geburtsort VARCHAR(40) COLLATE JETTEXT,
  kostenstelle VARCHAR(10) COLLATE JETTEXT,
  legitimation_nr VARCHAR(20) COLLATE JETTEXT,
  legitimationart VARCHAR(30) COLLATE JETTEXT,
  mobiltelefon VARCHAR(20) COLLATE JETTEXT,
  nachname VARCHAR(20) COLLATE JETTEXT,
  personal_nr VARCHAR(10) COLLATE JETTEXT,
  plz VARCHAR(10) COLLATE JETTEXT,
  schwaufsicht_jn INTEGER,
  schweisser_nr VARCHAR(10) COLLATE JETTEXT,
  schwr_status VARCHAR(20) COLLATE JETTEXT,
  strasse VARCHAR(40) COLLATE JETTEXT,
  telefax VARCHAR(20) COLLATE JETTEXT,
  telefon VARCHAR(20) COLLATE JETTEXT,
  vorname VARCHAR(20) COLLATE JETTEXT,
  wohnort VARCHAR(40) COLLATE JETTEXT,
  PRIMARY KEY (schweisser_id)
);
CREATE TABLE qs_peblb (
  schweisser_id INTEGER NOT NULL,
  foto LONGBINARY,
  PRIMARY KEY (schweisser_id)
);
CREATE TABLE qs_persn_doku (
  persn_doku_id INTEGER NOT NULL,
  bemerkung VARCHAR(200) COLLATE JETTEXT,
  erstellt_am DATETIME COLLATE JETDATE,
  erstellt_durch VARCHAR(20) COLLATE JETTEXT,
  geprueft_am DATETIME COLLATE JETDATE,
  geprueft_durch VARCHAR(20) COLLATE JETTEXT,
  pfad VARCHAR(250) COLLATE JETTEXT,
  revidiert_am DATETIME COLLATE JETDATE,
  revidiert_durch VARCHAR(20) COLLATE JETTEXT,
  revision SMALLINT,
  schweisser_id INTEGER,
  sprache VARCHAR(2) COLLATE JETTEXT,
  titel VARCHAR(100) COLLATE JETTEXT,
  PRIMARY KEY (persn_doku_id)
);
CREATE TABLE qs_z_287 (
  zeugnis_id INTEGER NOT NULL,
  aktenzeichen VARCHAR(20) COLLATE JETTEXT,
  alt_jn INTEGER,
  ausgabedatum DATETIME COLLATE JETDATE,
  beleg_nr VARCHAR(20) COLLATE JETTEXT,
  biegeprf_jn INTEGER,
  bruchprf_jn INTEGER,
  cert_type VARCHAR(10) COLLATE JETTEXT,
  dgr_zertifikat_nr VARCHAR(16) COLLATE JETTEXT,
  dp_jn INTEGER,
  fachpruefung VARCHAR(20) COLLATE JETTEXT,
  fe_jn INTEGER,
  gueltig_ab DATETIME COLLATE JETDATE,
  gueltig_aktuell DATETIME COLLATE JETDATE,
  gueltig_max DATETIME COLLATE JETDATE,
  halbzeug VARCHAR(10) COLLATE JETTEXT,
  int_zg_kennung VARCHAR(10) COLLATE JETTEXT,
  kerbschlag_jn INTEGER,
  kontrollzeichen VARCHAR(10) COLLATE JETTEXT,
  makroschliff_jn INTEGER,
  mikroschliff_jn INTEGER,
  mp_jn INTEGER,
  muster_jn INTEGER,
  ort VARCHAR(20) COLLATE JETTEXT,
  pruef_nr VARCHAR(50) COLLATE JETTEXT,
  pruefdatum DATETIME COLLATE JETDATE,
  pruefer VARCHAR(40) COLLATE JETTEXT,
  pruefstelle VARCHAR(100) COLLATE JETTEXT,
  schwanw_herst VARCHAR(20) COLLATE JETTEXT,
  schwanw_nr VARCHAR(40) COLLATE JETTEXT,
  schweisser_id INTEGER,
  sichtprf_jn INTEGER,
  werkstoff_1 INTEGER,
  werkstoff_2 INTEGER,
  werkstoff_gruppe VARCHAR(10) COLLATE JETTEXT,
  zeug_regelwerk VARCHAR(40) COLLATE JETTEXT,
  zeugnis_nr VARCHAR(20) COLLATE JETTEXT,
  zusatzbemerkung VARCHAR(250) COLLATE JETTEXT,
  zusatzprf_jn INTEGER,
  PRIMARY KEY (zeugnis_id)
);
CREATE TABLE qs_z_prf (
  zeugnis_id INTEGER NOT NULL,
  zeugnis_teil_nr INTEGER NOT NULL,
  badsicherung VARCHAR(20) COLLATE JETTEXT,
  dicke DOUBLE,
  dicke_max DOUBLE,
  durchmesser DOUBLE,
  gb_badsicherung VARCHAR(50) COLLATE JETTEXT,
  gb_dicke_bis DOUBLE,
  gb_dicke_rem VARCHAR(20) COLLATE JETTEXT,
  gb_dicke_von DOUBLE,
  gb_durchm2_bis DOUBLE,
  gb_durchm2_rem VARCHAR(20) COLLATE JETTEXT,
  gb_durchm2_von DOUBLE,
  gb_durchm_bis DOUBLE,
  gb_durchm_rem VARCHAR(20) COLLATE JETTEXT,
  gb_durchm_von DOUBLE,
  gb_halbzeug VARCHAR(20) COLLATE JETTEXT,
  gb_hilfsstoff VARCHAR(50) COLLATE JETTEXT,
  gb_nahtart VARCHAR(20) COLLATE JETTEXT,
  gb_prozess VARCHAR(20) COLLATE JETTEXT,
  gb_pulver VARCHAR(50) COLLATE JETTEXT,
  gb_schutzgas VARCHAR(50) COLLATE JETTEXT,
  gb_schwposition VARCHAR(50) COLLATE JETTEXT,
  gb_szw_1 VARCHAR(50) COLLATE JETTEXT,
  gb_szw_1_en NVARCHAR(50) COLLATE JETTEXT,
  gb_szw_2 VARCHAR(50) COLLATE JETTEXT,
  gb_werkstoffgr VARCHAR(50) COLLATE JETTEXT,
  hilfsstoff INTEGER,
  hinweis VARCHAR(100) COLLATE JETTEXT,
  lagenaufbau VARCHAR(2) COLLATE JETTEXT,
  prozess VARCHAR(20) COLLATE JETTEXT,
  pulver INTEGER,
  schutzgas INTEGER,
  schwposition VARCHAR(20) COLLATE JETTEXT,
  stromart VARCHAR(2) COLLATE JETTEXT,
  szw_1 INTEGER,
  szw_2 INTEGER,
  szw_gruppe VARCHAR(10) COLLATE JETTEXT,
  zeugnis_bez VARCHAR(60) COLLATE JETTEXT,
  zeugnis_nahtart VARCHAR(10) COLLATE JETTEXT,
  PRIMARY KEY (zeugnis_id, zeugnis_teil_nr)
);
CREATE TABLE qs_z_mch (
  zeugnis_id INTEGER NOT NULL,
  art INTEGER,
  dokument_nr VARCHAR(20) COLLATE JETTEXT,
  fertigungprf_jn SMALLINT,
  funktionsprf_jn SMALLINT,
  gb_nahtsensor VARCHAR(50) COLLATE JETTEXT,
  gb_prozess VARCHAR(50) COLLATE JETTEXT,
  gb_raupentechnik VARCHAR(50) COLLATE JETTEXT,
  gb_roboter VARCHAR(50) COLLATE JETTEXT,
  gb_schweinrichtung VARCHAR(50) COLLATE JETTEXT,
  hinweis VARCHAR(100) COLLATE JETTEXT,
  nahtsensor_jn SMALLINT,
  prozess VARCHAR(20) COLLATE JETTEXT,
  raupentechnik SMALLINT,
  roboter VARCHAR(20) COLLATE JETTEXT,
  schweinrichtung VARCHAR(50) COLLATE JETTEXT,
  stichprobprf_jn SMALLINT,
  verfahrenprf_jn SMALLINT,
  PRIMARY KEY (zeugnis_id)
);
CREATE TABLE qs_z_tat (
  taetigkeit_id INTEGER NOT NULL,
  abmessung VARCHAR(20) COLLATE JETTEXT,
  auftrags_nr VARCHAR(20) COLLATE JETTEXT,
  beleg_nr VARCHAR(20) COLLATE JETTEXT,
  bemerkung VARCHAR(100) COLLATE JETTEXT,
  bestaetig_am DATETIME COLLATE JETDATE,
  bestaetiger VARCHAR(20) COLLATE JETTEXT,
  dienststellung VARCHAR(20) COLLATE JETTEXT,
  druckteile_jn INTEGER,
  einsatz_bis DATETIME COLLATE JETDATE,
  einsatz_von DATETIME COLLATE JETDATE,
  gueltig_bis DATETIME COLLATE JETDATE,
  gueltig_von DATETIME COLLATE JETDATE,
  handfertig_jn INTEGER,
  kennwort VARCHAR(20) COLLATE JETTEXT,
  kommission VARCHAR(20) COLLATE JETTEXT,
  naht_nr VARCHAR(10) COLLATE JETTEXT,
  ort VARCHAR(20) COLLATE JETTEXT,
  schweissdatum DATETIME COLLATE JETDATE,
  verlaengert_um INTEGER,
  zeichnung_nr VARCHAR(20) COLLATE JETTEXT,
  zeugnis_id INTEGER,
  PRIMARY KEY (taetigkeit_id)
);
CREATE TABLE qs_z_vrl (
  verlaeng_id INTEGER NOT NULL,
  zeugnis_id INTEGER,
  beleg_nr VARCHAR(20) COLLATE JETTEXT,
  bemerkung VARCHAR(100) COLLATE JETTEXT,
  bestaetiger VARCHAR(20) COLLATE JETTEXT,
  bestaetigt_am DATETIME COLLATE JETDATE,
  pruefstelle VARCHAR(20) COLLATE JETTEXT,
  verlaengert_bis DATETIME COLLATE JETDATE,
  verlaengert_um INTEGER,
  verlaengert_von DATETIME COLLATE JETDATE,
  PRIMARY KEY (verlaeng_id)
);
CREATE TABLE qs_z_proben (
  z_probe_id INTEGER NOT NULL,
  schweisser_id INTEGER,
  werkstoff_1 INTEGER,
  werkstoff_2 INTEGER,
  szw_1 INTEGER,
  szw_2 INTEGER,
  PRIMARY KEY (z_probe_id)
);
CREATE TABLE qs_asme (
  asme_id INTEGER NOT NULL,
  schweisser_id INTEGER,
  werkstoff_1 INTEGER,
  werkstoff_2 INTEGER,
  PRIMARY KEY (asme_id)
);
CREATE TABLE qs_asme_prf (
  asme_id INTEGER NOT NULL,
  zeugnis_teil_nr INTEGER NOT NULL,
  schutzgas INTEGER,
  szw_1 INTEGER,
  szw_2 INTEGER,
  szw_3 INTEGER,
  PRIMARY KEY (asme_id, zeugnis_teil_nr)
);
CREATE TABLE qs_asme_tat (
  asme_tat_id INTEGER NOT NULL,
  asme_id INTEGER,
  PRIMARY KEY (asme_tat_id)
);
CREATE TABLE qs_wpar (
  wpar_id INTEGER NOT NULL,
  PRIMARY KEY (wpar_id)
);
CREATE TABLE qs_wpar_anlage (
  wpar_anlage_id INTEGER NOT NULL,
  wpar_id INTEGER,
  PRIMARY KEY (wpar_anlage_id)
);
CREATE TABLE qs_wpar_erg_biege (
  wpar_erg_biege_id INTEGER NOT NULL,
  wpar_id INTEGER,
  PRIMARY KEY (wpar_erg_biege_id)
);
CREATE TABLE qs_wpar_erg_kerb (
  wpar_erg_kerb_id INTEGER NOT NULL,
  wpar_id INTEGER,
  PRIMARY KEY (wpar_erg_kerb_id)
);
CREATE TABLE qs_wpar_erg_zug (
  wpar_erg_zug_id INTEGER NOT NULL,
  wpar_id INTEGER,
  PRIMARY KEY (wpar_erg_zug_id)
);
CREATE TABLE qs_wpar_schw (
  wpar_schw_id INTEGER NOT NULL,
  wpar_id INTEGER,
  PRIMARY KEY (wpar_schw_id)
);
CREATE TABLE qs_wpar_verl (
  wpar_verl_id INTEGER NOT NULL,
  wpar_id INTEGER,
  PRIMARY KEY (wpar_verl_id)
);
CREATE TABLE qs_bewert (
  bewert_id INTEGER NOT NULL,
  PRIMARY KEY (bewert_id)
);
CREATE TABLE qs_bewert_prf (
  bewert_prf_id INTEGER NOT NULL,
  bewert_id INTEGER,
  PRIMARY KEY (bewert_prf_id)
);

-- Secondary indexes: every foreign-key column a child list, a lookup or the
-- check before a delete filters by, and the columns the windows sort and
-- find by. A file made before an index was added here gets it once, on the
-- first read-write open (the program reads these statements from this file).
CREATE INDEX ix_qs_asme_schweisser_id ON qs_asme (schweisser_id);
CREATE INDEX ix_qs_asme_werkstoff_1 ON qs_asme (werkstoff_1);
CREATE INDEX ix_qs_asme_werkstoff_2 ON qs_asme (werkstoff_2);
CREATE INDEX ix_qs_asme_prf_schutzgas ON qs_asme_prf (schutzgas);
CREATE INDEX ix_qs_asme_prf_szw_1 ON qs_asme_prf (szw_1);
CREATE INDEX ix_qs_asme_prf_szw_2 ON qs_asme_prf (szw_2);
CREATE INDEX ix_qs_asme_prf_szw_3 ON qs_asme_prf (szw_3);
CREATE INDEX ix_qs_asme_tat_asme_id ON qs_asme_tat (asme_id);
CREATE INDEX ix_qs_auftr_auftrags_nr ON qs_auftr (auftrags_nr);
CREATE INDEX ix_qs_auftr_doku_auftrag_id ON qs_auftr_doku (auftrag_id);
CREATE INDEX ix_qs_bewert_prf_bewert_id ON qs_bewert_prf (bewert_id);
CREATE INDEX ix_qs_blatt_normblatt_name ON qs_blatt (normblatt_name);
CREATE INDEX ix_qs_firma_name ON qs_firma (name);
CREATE INDEX ix_qs_gas_kurzbezeichnung ON qs_gas (kurzbezeichnung);
CREATE INDEX ix_qs_logo_bezeichnung ON qs_logo (bezeichnung);
CREATE INDEX ix_qs_naht_auftrag_id ON qs_naht (auftrag_id);
CREATE INDEX ix_qs_naht_werkstoff_1 ON qs_naht (werkstoff_1);
CREATE INDEX ix_qs_naht_werkstoff_2 ON qs_naht (werkstoff_2);
CREATE INDEX ix_qs_persn_firma_id ON qs_persn (firma_id);
CREATE INDEX ix_qs_persn_nachname ON qs_persn (nachname, vorname, schweisser_nr);
CREATE INDEX ix_qs_persn_doku_schweisser_id ON qs_persn_doku (schweisser_id);
CREATE INDEX ix_qs_pqr_gas1 ON qs_pqr (gas1);
CREATE INDEX ix_qs_pqr_gas2 ON qs_pqr (gas2);
CREATE INDEX ix_qs_pqr_gas3 ON qs_pqr (gas3);
CREATE INDEX ix_qs_pqr_pqr_nr ON qs_pqr (pqr_nr, pqr_revision);
CREATE INDEX ix_qs_pqr_pulver ON qs_pqr (pulver);
CREATE INDEX ix_qs_pqr_schwpulver_id1 ON qs_pqr (schwpulver_id1);
CREATE INDEX ix_qs_pqr_schwpulver_id2 ON qs_pqr (schwpulver_id2);
CREATE INDEX ix_qs_pqr_schwpulver_id3 ON qs_pqr (schwpulver_id3);
CREATE INDEX ix_qs_pqr_szw1 ON qs_pqr (szw1);
CREATE INDEX ix_qs_pqr_szw2 ON qs_pqr (szw2);
CREATE INDEX ix_qs_pqr_szw3 ON qs_pqr (szw3);
CREATE INDEX ix_qs_pqr_werkstoff1 ON qs_pqr (werkstoff1);
CREATE INDEX ix_qs_pqr_werkstoff2 ON qs_pqr (werkstoff2);
CREATE INDEX ix_qs_pqr_doku_pqr_id ON qs_pqr_doku (pqr_id);
CREATE INDEX ix_qs_pqrwp_pqr_id ON qs_pqrwp (pqr_id);
CREATE INDEX ix_qs_pulvr_herstellerbez ON qs_pulvr (herstellerbez);
CREATE INDEX ix_qs_skizz_bild_nr ON qs_skizz (bild_nr);
CREATE INDEX ix_qs_sklage_skizze_id ON qs_sklage (skizze_id);
CREATE INDEX ix_qs_stoff_bezeichnung ON qs_stoff (bezeichnung);
CREATE INDEX ix_qs_stoff_normblatt_id ON qs_stoff (normblatt_id);
CREATE INDEX ix_qs_stoff_werkstoff_nr ON qs_stoff (werkstoff_nr);
CREATE INDEX ix_qs_szw_herstellerbez ON qs_szw (herstellerbez);
CREATE INDEX ix_qs_szw_normblatt_id ON qs_szw (normblatt_id);
CREATE INDEX ix_qs_userpr_formname ON qs_userpr (formname, username);
CREATE INDEX ix_qs_wb_werkstoff_1 ON qs_wb (werkstoff_1);
CREATE INDEX ix_qs_wb_werkstoff_2 ON qs_wb (werkstoff_2);
CREATE INDEX ix_qs_wpar_anlage_wpar_id ON qs_wpar_anlage (wpar_id);
CREATE INDEX ix_qs_wpar_erg_biege_wpar_id ON qs_wpar_erg_biege (wpar_id);
CREATE INDEX ix_qs_wpar_erg_kerb_wpar_id ON qs_wpar_erg_kerb (wpar_id);
CREATE INDEX ix_qs_wpar_erg_zug_wpar_id ON qs_wpar_erg_zug (wpar_id);
CREATE INDEX ix_qs_wpar_schw_wpar_id ON qs_wpar_schw (wpar_id);
CREATE INDEX ix_qs_wpar_verl_wpar_id ON qs_wpar_verl (wpar_id);
CREATE INDEX ix_qs_wps_naht_id ON qs_wps (naht_id);
CREATE INDEX ix_qs_wps_pqr_id ON qs_wps (pqr_id);
CREATE INDEX ix_qs_wps_skizze_1_id ON qs_wps (skizze_1_id);
CREATE INDEX ix_qs_wps_sklage_id ON qs_wps (sklage_id);
CREATE INDEX ix_qs_wps_wb_tempverlauf ON qs_wps (wb_tempverlauf);
CREATE INDEX ix_qs_wps_wps_nr ON qs_wps (wps_nr, revision);
CREATE INDEX ix_qs_wps_type_nr ON qs_wps (wps_type, wps_nr, revision);
CREATE INDEX ix_qs_wpsfl_formiergas ON qs_wpsfl (formiergas);
CREATE INDEX ix_qs_wpsfl_schutzgas ON qs_wpsfl (schutzgas);
CREATE INDEX ix_qs_wpsfl_schwpulver_id ON qs_wpsfl (schwpulver_id);
CREATE INDEX ix_qs_wpsfl_szw_id ON qs_wpsfl (szw_id);
CREATE INDEX ix_qs_wpsfl_wps_nahtaufb_id ON qs_wpsfl (wps_nahtaufb_id);
CREATE INDEX ix_qs_wpsna_wps_id ON qs_wpsna (wps_id, ordnungszahl);
CREATE INDEX ix_qs_z_287_schweisser_id ON qs_z_287 (schweisser_id, gueltig_aktuell);
CREATE INDEX ix_qs_z_287_werkstoff_1 ON qs_z_287 (werkstoff_1);
CREATE INDEX ix_qs_z_287_werkstoff_2 ON qs_z_287 (werkstoff_2);
CREATE INDEX ix_qs_z_prf_hilfsstoff ON qs_z_prf (hilfsstoff);
CREATE INDEX ix_qs_z_prf_pulver ON qs_z_prf (pulver);
CREATE INDEX ix_qs_z_prf_schutzgas ON qs_z_prf (schutzgas);
CREATE INDEX ix_qs_z_prf_szw_1 ON qs_z_prf (szw_1);
CREATE INDEX ix_qs_z_prf_szw_2 ON qs_z_prf (szw_2);
CREATE INDEX ix_qs_z_proben_schweisser_id ON qs_z_proben (schweisser_id);
CREATE INDEX ix_qs_z_proben_szw_1 ON qs_z_proben (szw_1);
CREATE INDEX ix_qs_z_proben_szw_2 ON qs_z_proben (szw_2);
CREATE INDEX ix_qs_z_proben_werkstoff_1 ON qs_z_proben (werkstoff_1);
CREATE INDEX ix_qs_z_proben_werkstoff_2 ON qs_z_proben (werkstoff_2);
CREATE INDEX ix_qs_z_tat_zeugnis_id ON qs_z_tat (zeugnis_id);
CREATE INDEX ix_qs_z_vrl_zeugnis_id ON qs_z_vrl (zeugnis_id);
