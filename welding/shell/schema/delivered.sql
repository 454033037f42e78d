-- The rows delivered with the database: the key table, the sample order that
-- holds the standard and preliminary WPS, and the category terms the program
-- needs to work. The users table stays empty: the first opening of the users
-- and rights window creates the administrator.

INSERT INTO qs_keysv (table_name, maxid) VALUES ('qs_sklageblb', 0);
INSERT INTO qs_keysv (table_name, maxid) VALUES ('qs_pqr_doku', 0);
INSERT INTO qs_keysv (table_name, maxid) VALUES ('qs_auftr', 1);
INSERT INTO qs_keysv (table_name, maxid) VALUES ('qs_blatt', 0);
INSERT INTO qs_keysv (table_name, maxid) VALUES ('qs_persn_doku', 0);
INSERT INTO qs_keysv (table_name, maxid) VALUES ('qs_sklage', 0);
INSERT INTO qs_keysv (table_name, maxid) VALUES ('qs_gas', 0);
INSERT INTO qs_keysv (table_name, maxid) VALUES ('qs_logo', 0);
INSERT INTO qs_keysv (table_name, maxid) VALUES ('qs_loblb', 0);
INSERT INTO qs_keysv (table_name, maxid) VALUES ('qs_stoff', 0);
INSERT INTO qs_keysv (table_name, maxid) VALUES ('qs_naht', 0);
INSERT INTO qs_keysv (table_name, maxid) VALUES ('qs_ntabm', 0);
INSERT INTO qs_keysv (table_name, maxid) VALUES ('qs_persn', 0);
INSERT INTO qs_keysv (table_name, maxid) VALUES ('qs_peblb', 0);
INSERT INTO qs_keysv (table_name, maxid) VALUES ('qs_szw', 0);
INSERT INTO qs_keysv (table_name, maxid) VALUES ('qs_pulvr', 0);
INSERT INTO qs_keysv (table_name, maxid) VALUES ('qs_pqr', 0);
INSERT INTO qs_keysv (table_name, maxid) VALUES ('qs_skizz', 0);
INSERT INTO qs_keysv (table_name, maxid) VALUES ('qs_skblb', 0);
INSERT INTO qs_keysv (table_name, maxid) VALUES ('qs_tempverl', 0);
INSERT INTO qs_keysv (table_name, maxid) VALUES ('qs_tempvblb', 0);
INSERT INTO qs_keysv (table_name, maxid) VALUES ('qs_wb', 0);
INSERT INTO qs_keysv (table_name, maxid) VALUES ('qs_wps', 0);
INSERT INTO qs_keysv (table_name, maxid) VALUES ('qs_wpsna', 0);
INSERT INTO qs_keysv (table_name, maxid) VALUES ('qs_wpsfl', 0);
INSERT INTO qs_keysv (table_name, maxid) VALUES ('qs_z_287', 0);
INSERT INTO qs_keysv (table_name, maxid) VALUES ('qs_z_tat', 0);
INSERT INTO qs_keysv (table_name, maxid) VALUES ('qs_z_vrl', 0);
INSERT INTO qs_keysv (table_name, maxid) VALUES ('qs_asme', 0);
INSERT INTO qs_keysv (table_name, maxid) VALUES ('qs_asme_tat', 0);
INSERT INTO qs_keysv (table_name, maxid) VALUES ('qs_firma', 0);
INSERT INTO qs_keysv (table_name, maxid) VALUES ('qs_z_proben', 0);
INSERT INTO qs_keysv (table_name, maxid) VALUES ('qs_z_mch', 0);
INSERT INTO qs_keysv (table_name, maxid) VALUES ('qs_man_prfstelle', 0);
INSERT INTO qs_keysv (table_name, maxid) VALUES ('qs_man_rem', 0);
INSERT INTO qs_keysv (table_name, maxid) VALUES ('qs_pruefer', 0);
INSERT INTO qs_keysv (table_name, maxid) VALUES ('qs_auftr_doku', 0);

INSERT INTO qs_auftr (auftrag_id, auftrags_nr, benennung, eingabedatum) VALUES (1, 'Muster', 'Muster', '2000-01-01 00:00:00');

INSERT INTO qs_kateg (kategorie, sprache, begriff, uebersetzung, sort_nr) VALUES ('K_PROZESS', 'DE', 'Lichtbogenhandschweißen', 'Lichtbogenhandschweißen', 1);
INSERT INTO qs_kateg (kategorie, sprache, begriff, uebersetzung, sort_nr) VALUES ('K_PROZESS', 'EN', 'Lichtbogenhandschweißen', 'Manual metal arc welding', 1);
INSERT INTO qs_kateg (kategorie, sprache, begriff, uebersetzung, sort_nr) VALUES ('K_PROZESS', 'EN287', 'Lichtbogenhandschweißen', '111', 1);
INSERT INTO qs_kateg (kategorie, sprache, begriff, uebersetzung, sort_nr) VALUES ('K_PROZESS', 'DE', 'Unterpulverschweißen', 'Unterpulverschweißen', 2);
INSERT INTO qs_kateg (kategorie, sprache, begriff, uebersetzung, sort_nr) VALUES ('K_PROZESS', 'EN', 'Unterpulverschweißen', 'Submerged arc welding', 2);
INSERT INTO qs_kateg (kategorie, sprache, begriff, uebersetzung, sort_nr) VALUES ('K_PROZESS', 'EN287', 'Unterpulverschweißen', '121', 2);
INSERT INTO qs_kateg (kategorie, sprache, begriff, uebersetzung, sort_nr) VALUES ('K_PROZESS', 'DE', 'MIG-Schweißen', 'MIG-Schweißen', 3);
INSERT INTO qs_kateg (kategorie, sprache, begriff, uebersetzung, sort_nr) VALUES ('K_PROZESS', 'EN', 'MIG-Schweißen', 'MIG welding', 3);
INSERT INTO qs_kateg (kategorie, sprache, begriff, uebersetzung, sort_nr) VALUES ('K_PROZESS', 'EN287', 'MIG-Schweißen', '131', 3);
INSERT INTO qs_kateg (kategorie, sprache, begriff, uebersetzung, sort_nr) VALUES ('K_PROZESS', 'DE', 'MAG-Schweißen', 'MAG-Schweißen', 4);
INSERT INTO qs_kateg (kategorie, sprache, begriff, uebersetzung, sort_nr) VALUES ('K_PROZESS', 'EN', 'MAG-Schweißen', 'MAG welding', 4);
INSERT INTO qs_kateg (kategorie, sprache, begriff, uebersetzung, sort_nr) VALUES ('K_PROZESS', 'EN287', 'MAG-Schweißen', '135', 4);
INSERT INTO qs_kateg (kategorie, sprache, begriff, uebersetzung, sort_nr) VALUES ('K_PROZESS', 'DE', 'MAG-Schweißen mit Fülldraht', 'MAG-Schweißen mit Fülldraht', 5);
INSERT INTO qs_kateg (kategorie, sprache, begriff, uebersetzung, sort_nr) VALUES ('K_PROZESS', 'EN', 'MAG-Schweißen mit Fülldraht', 'MAG welding with flux cored wire', 5);
INSERT INTO qs_kateg (kategorie, sprache, begriff, uebersetzung, sort_nr) VALUES ('K_PROZESS', 'EN287', 'MAG-Schweißen mit Fülldraht', '136', 5);
INSERT INTO qs_kateg (kategorie, sprache, begriff, uebersetzung, sort_nr) VALUES ('K_PROZESS', 'DE', 'WIG-Schweißen', 'WIG-Schweißen', 6);
INSERT INTO qs_kateg (kategorie, sprache, begriff, uebersetzung, sort_nr) VALUES ('K_PROZESS', 'EN', 'WIG-Schweißen', 'TIG welding', 6);
INSERT INTO qs_kateg (kategorie, sprache, begriff, uebersetzung, sort_nr) VALUES ('K_PROZESS', 'EN287', 'WIG-Schweißen', '141', 6);
INSERT INTO qs_kateg (kategorie, sprache, begriff, uebersetzung, sort_nr) VALUES ('K_PROZESS', 'DE', 'Plasmaschweißen', 'Plasmaschweißen', 7);
INSERT INTO qs_kateg (kategorie, sprache, begriff, uebersetzung, sort_nr) VALUES ('K_PROZESS', 'EN', 'Plasmaschweißen', 'Plasma arc welding', 7);
INSERT INTO qs_kateg (kategorie, sprache, begriff, uebersetzung, sort_nr) VALUES ('K_PROZESS', 'EN287', 'Plasmaschweißen', '15', 7);
INSERT INTO qs_kateg (kategorie, sprache, begriff, uebersetzung, sort_nr) VALUES ('K_PROZESS', 'DE', 'Gasschweißen', 'Gasschweißen', 8);
INSERT INTO qs_kateg (kategorie, sprache, begriff, uebersetzung, sort_nr) VALUES ('K_PROZESS', 'EN', 'Gasschweißen', 'Oxy-fuel gas welding', 8);
INSERT INTO qs_kateg (kategorie, sprache, begriff, uebersetzung, sort_nr) VALUES ('K_PROZESS', 'EN287', 'Gasschweißen', '311', 8);
