<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>AppController</name>
    <message>
        <source>Velmora Installer</source>
        <translation>Velmora-Installationsprogramm</translation>
    </message>
    <message>
        <source>Install Velmora %1</source>
        <translation>Velmora %1 installieren</translation>
    </message>
    <message>
        <source>Velmora will be copied into the folder below and will start each time you log in. Running copies of Velmora are asked to quit, and earlier installations are replaced.</source>
        <translation>Velmora wird in den unten angegebenen Ordner kopiert und startet bei jeder Anmeldung. Laufende Velmora-Instanzen werden zum Beenden aufgefordert, frühere Installationen werden ersetzt.</translation>
    </message>
    <message>
        <source>Install in:</source>
        <translation>Installieren in:</translation>
    </message>
    <message>
        <source>&amp;Change...</source>
        <translation>Ä&amp;ndern...</translation>
    </message>
    <message>
        <source>Install</source>
        <translation>Installieren</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Choose Destination Folder</source>
        <translation>Zielordner wählen</translation>
    </message>
    <message>
        <source>Choose</source>
        <translation>Auswählen</translation>
    </message>
    <message>
        <source>Updating...</source>
        <translation>Aktualisierung läuft...</translation>
    </message>
    <message>
        <source>Unable to find Velmora %1</source>
        <translation>Velmora %1 wurde nicht gefunden</translation>
    </message>
    <message>
        <source>Please ensure that you are running this updater from its original location (the Velmora %1 disk image) and try again.</source>
        <translation>Bitte stellen Sie sicher, dass Sie dieses Aktualisierungsprogramm von seinem ursprünglichen Ort (dem Velmora-%1-Abbild) aus starten, und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Success!</source>
        <translation>Erfolgreich!</translation>
    </message>
    <message>
        <source>Update completed.</source>
        <translation>Aktualisierung abgeschlossen.</translation>
    </message>
    <message>
        <source>Unable to install Velmora %1</source>
        <translation>Velmora %1 konnte nicht installiert werden</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>VEActionButtonPictures</name>
    <message>
        <source>Aqua</source>
        <translation>Aquamarin</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>Blau</translation>
    </message>
    <message>
        <source>Gold</source>
        <translation>Gold</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>Grün</translation>
    </message>
    <message>
        <source>Pink</source>
        <translation>Rosa</translation>
    </message>
    <message>
        <source>Purple</source>
        <translation>Violett</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>Rot</translation>
    </message>
    <message>
        <source>Silver</source>
        <translation>Silber</translation>
    </message>
    <message>
        <source>Yellow</source>
        <translation>Gelb</translation>
    </message>
</context>
<context>
    <name>VEActionMenuPrefsPane</name>
    <message>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <source>Launch</source>
        <translation>Starten</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Hide</source>
        <translation>Ausblenden</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>Einblenden</translation>
    </message>
    <message>
        <source>Switch To</source>
        <translation>Wechseln zu</translation>
    </message>
    <message>
        <source>Run Script</source>
        <translation>Skript ausführen</translation>
    </message>
    <message>
        <source>Current Application</source>
        <translation>Aktuelles Programm</translation>
    </message>
    <message>
        <source>All Running Applications</source>
        <translation>Alle laufenden Programme</translation>
    </message>
    <message>
        <source>All Hidden Applications</source>
        <translation>Alle ausgeblendeten Programme</translation>
    </message>
    <message>
        <source>All Visible Applications</source>
        <translation>Alle sichtbaren Programme</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Keine</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>Button:</source>
        <translation>Knopf:</translation>
    </message>
    <message>
        <source>Color:</source>
        <translation>Farbe:</translation>
    </message>
    <message>
        <source>First:</source>
        <translation>Zuerst:</translation>
    </message>
    <message>
        <source>Then:</source>
        <translation>Dann:</translation>
    </message>
    <message>
        <source>Add an Action</source>
        <translation>Aktion hinzufügen</translation>
    </message>
    <message>
        <source>Remove This Action</source>
        <translation>Diese Aktion entfernen</translation>
    </message>
    <message>
        <source>Custom Image...</source>
        <translation>Eigenes Bild...</translation>
    </message>
    <message>
        <source>Add Files...</source>
        <translation>Dateien hinzufügen...</translation>
    </message>
    <message>
        <source>Add Scripts...</source>
        <translation>Skripte hinzufügen...</translation>
    </message>
    <message>
        <source>Add Applications...</source>
        <translation>Programme hinzufügen...</translation>
    </message>
    <message>
        <source>Remove All Files</source>
        <translation>Alle Dateien entfernen</translation>
    </message>
    <message>
        <source>Remove All Scripts</source>
        <translation>Alle Skripte entfernen</translation>
    </message>
    <message>
        <source>Remove All Applications</source>
        <translation>Alle Programme entfernen</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Hinzufügen</translation>
    </message>
    <message>
        <source>Add Files</source>
        <translation>Dateien hinzufügen</translation>
    </message>
    <message>
        <source>Add Scripts</source>
        <translation>Skripte hinzufügen</translation>
    </message>
    <message>
        <source>Add Applications</source>
        <translation>Programme hinzufügen</translation>
    </message>
    <message>
        <source>Select file or image</source>
        <translation>Datei oder Bild auswählen</translation>
    </message>
    <message>
        <source>Choose</source>
        <translation>Auswählen</translation>
    </message>
</context>
<context>
    <name>VEAlert</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>VEAppController</name>
    <message>
        <source>Velmora could not save its settings</source>
        <translation>Velmora konnte seine Einstellungen nicht speichern</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; could not be written: %2. Velmora tries again at the next change; until then, changes are kept only while it runs.</source>
        <translation>Die Datei „%1“ konnte nicht geschrieben werden: %2. Velmora versucht es bei der nächsten Änderung erneut; bis dahin bleiben Änderungen nur erhalten, solange Velmora läuft.</translation>
    </message>
    <message>
        <source>Add Velmora Plugin</source>
        <translation>Velmora-Erweiterung hinzufügen</translation>
    </message>
    <message>
        <source>Would you like to add the plugin &apos;%1&apos; to your menu items?</source>
        <translation>Möchten Sie die Erweiterung „%1“ zu Ihren Menüobjekten hinzufügen?</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Velmora Update</source>
        <translation>Velmora-Aktualisierung</translation>
    </message>
    <message>
        <source>Velmora now has even more features!</source>
        <translation>Velmora hat jetzt noch mehr Funktionen!</translation>
    </message>
    <message>
        <source>A newer version of Velmora 3 is available. Would you like to download this free update now?</source>
        <translation>Eine neuere Version von Velmora 3 ist verfügbar. Möchten Sie diese kostenlose Aktualisierung jetzt herunterladen?</translation>
    </message>
    <message>
        <source>Update Now</source>
        <translation>Jetzt aktualisieren</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>Später</translation>
    </message>
    <message>
        <source>Skip this Version</source>
        <translation>Diese Version überspringen</translation>
    </message>
</context>
<context>
    <name>VEApplicationListModel</name>
    <message>
        <source>Files</source>
        <translation>Dateien</translation>
    </message>
</context>
<context>
    <name>VEApplicationSwitcherMenuItem</name>
    <message>
        <source>Application Switcher</source>
        <translation>Programmumschalter</translation>
    </message>
    <message>
        <source>Auto-Hide Others</source>
        <translation>Andere automatisch ausblenden</translation>
    </message>
    <message>
        <source>Hide %1</source>
        <translation>%1 ausblenden</translation>
    </message>
    <message>
        <source>Hide Others</source>
        <translation>Andere ausblenden</translation>
    </message>
    <message>
        <source>Show All</source>
        <translation>Alle einblenden</translation>
    </message>
</context>
<context>
    <name>VEApplicationSwitcherPrefsPane</name>
    <message>
        <source>Show the front application as</source>
        <translation>Das Programm im Vordergrund zeigen als</translation>
    </message>
    <message>
        <source>Icon and name</source>
        <translation>Symbol und Name</translation>
    </message>
    <message>
        <source>Icon only</source>
        <translation>Nur Symbol</translation>
    </message>
    <message>
        <source>Name only</source>
        <translation>Nur Name</translation>
    </message>
    <message>
        <source>Menu</source>
        <translation>Menü</translation>
    </message>
    <message>
        <source>Sort applications by name</source>
        <translation>Programme nach Namen sortieren</translation>
    </message>
    <message>
        <source>Dim hidden applications</source>
        <translation>Ausgeblendete Programme abblenden</translation>
    </message>
    <message>
        <source>Use large icons</source>
        <translation>Große Symbole verwenden</translation>
    </message>
    <message>
        <source>Show &quot;Auto-Hide Others&quot;</source>
        <translation>„Andere automatisch ausblenden“ anzeigen</translation>
    </message>
    <message>
        <source>Show the hide and show commands</source>
        <translation>Befehle zum Aus- und Einblenden anzeigen</translation>
    </message>
    <message>
        <source>Desktop</source>
        <translation>Schreibtisch</translation>
    </message>
    <message>
        <source>Add Applications</source>
        <translation>Programme hinzufügen</translation>
    </message>
    <message>
        <source>Remove Applications</source>
        <translation>Programme entfernen</translation>
    </message>
    <message>
        <source>Never hide</source>
        <translation>Nie ausblenden</translation>
    </message>
    <message>
        <source>Don&apos;t hide others when these come to the front</source>
        <translation>Andere nicht ausblenden, wenn diese in den Vordergrund kommen</translation>
    </message>
    <message>
        <source>Hide the desktop while auto-hiding</source>
        <translation>Schreibtisch beim automatischen Ausblenden verdecken</translation>
    </message>
    <message>
        <source>Show the desktop picture</source>
        <translation>Hintergrundbild zeigen</translation>
    </message>
    <message>
        <source>Show a plain colour:</source>
        <translation>Eine einfache Farbe zeigen:</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Hinzufügen</translation>
    </message>
    <message>
        <source>Plain colour</source>
        <translation>Einfache Farbe</translation>
    </message>
</context>
<context>
    <name>VEClockCalendarMenu</name>
    <message>
        <source>Calendar</source>
        <translation>Kalender</translation>
    </message>
    <message>
        <source>Previous Month</source>
        <translation>Vorheriger Monat</translation>
    </message>
    <message>
        <source>Next Month</source>
        <translation>Nächster Monat</translation>
    </message>
</context>
<context>
    <name>VEClockMenuItem</name>
    <message>
        <source>Clock</source>
        <translation>Uhr</translation>
    </message>
</context>
<context>
    <name>VEClockPrefsPane</name>
    <message>
        <source>No Day</source>
        <translation>Kein Wochentag</translation>
    </message>
    <message>
        <source>No Date</source>
        <translation>Kein Datum</translation>
    </message>
    <message>
        <source>Regular</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>Bold Time</source>
        <translation>Uhrzeit fett</translation>
    </message>
    <message>
        <source>Bold</source>
        <translation>Fett</translation>
    </message>
    <message>
        <source>Regular, Shadow</source>
        <translation>Normal, Schatten</translation>
    </message>
    <message>
        <source>Bold Time, Shadow</source>
        <translation>Uhrzeit fett, Schatten</translation>
    </message>
    <message>
        <source>Bold, Shadow</source>
        <translation>Fett, Schatten</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Uhrzeit</translation>
    </message>
    <message>
        <source>24-hour clock</source>
        <translation>24-Stunden-Format</translation>
    </message>
    <message>
        <source>Show seconds</source>
        <translation>Sekunden anzeigen</translation>
    </message>
    <message>
        <source>Show AM/PM</source>
        <translation>AM/PM anzeigen</translation>
    </message>
    <message>
        <source>Flash the time separators</source>
        <translation>Trennzeichen blinken lassen</translation>
    </message>
    <message>
        <source>Custom colour:</source>
        <translation>Eigene Farbe:</translation>
    </message>
    <message>
        <source>Show:</source>
        <translation>Anzeigen:</translation>
    </message>
    <message>
        <source>Font size:</source>
        <translation>Schriftgröße:</translation>
    </message>
    <message>
        <source>Style:</source>
        <translation>Stil:</translation>
    </message>
    <message>
        <source>Chime on the hour:</source>
        <translation>Stündlicher Gong:</translation>
    </message>
    <message>
        <source>Alarms</source>
        <translation>Wecker</translation>
    </message>
    <message>
        <source>Alarm %1</source>
        <translation>Wecker %1</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Keiner</translation>
    </message>
    <message>
        <source>Custom colour</source>
        <translation>Eigene Farbe</translation>
    </message>
    <message>
        <source>Show week numbers in the calendar</source>
        <translation>Kalenderwochen im Kalender anzeigen</translation>
    </message>
</context>
<context>
    <name>VECommandLine</name>
    <message>
        <source>Hide the strip, or show it again.</source>
        <translation>Die Leiste ausblenden oder wieder einblenden.</translation>
    </message>
    <message>
        <source>Open the quick launcher&apos;s search field.</source>
        <translation>Das Suchfeld des Schnellstarters öffnen.</translation>
    </message>
    <message>
        <source>Turn the switcher&apos;s auto-hide-others mode on or off.</source>
        <translation>„Andere automatisch ausblenden“ des Programmumschalters ein- oder ausschalten.</translation>
    </message>
    <message>
        <source>Open the preferences window.</source>
        <translation>Das Einstellungsfenster öffnen.</translation>
    </message>
    <message>
        <source>Quit the running copy, saving its strip.</source>
        <translation>Das laufende Velmora beenden und seine Leiste sichern.</translation>
    </message>
    <message>
        <source>Show this help and exit.</source>
        <translation>Diese Hilfe anzeigen und beenden.</translation>
    </message>
    <message>
        <source>Show the version and exit.</source>
        <translation>Die Version anzeigen und beenden.</translation>
    </message>
    <message>
        <source>Plugin bundles (.vlplug) to add to the strip.</source>
        <translation>Erweiterungspakete (.vlplug), die der Leiste hinzugefügt werden.</translation>
    </message>
    <message>
        <source>%1: one action at a time.</source>
        <translation>%1: nur eine Aktion auf einmal.</translation>
    </message>
    <message>
        <source>%1 takes no files.</source>
        <translation>%1 nimmt keine Dateien an.</translation>
    </message>
    <message>
        <source>Usage: %1 [options] [files...]</source>
        <translation>Aufruf: %1 [Optionen] [Dateien...]</translation>
    </message>
    <message>
        <source>A strip of small tools at the top of the screen.</source>
        <translation>Eine Leiste kleiner Werkzeuge am oberen Bildschirmrand.</translation>
    </message>
    <message>
        <source>An action goes to the copy of Velmora running on this display;
when none runs, one starts (not for --quit).</source>
        <translation>Eine Aktion geht an das Velmora, das auf diesem Bildschirm läuft;
läuft keines, wird eines gestartet (nicht bei --quit).</translation>
    </message>
    <message>
        <source>[files...]</source>
        <translation>[Dateien...]</translation>
    </message>
    <message>
        <source>files</source>
        <translation>Dateien</translation>
    </message>
</context>
<context>
    <name>VEControls</name>
    <message>
        <source>Add</source>
        <translation>Hinzufügen</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
</context>
<context>
    <name>VEDesktopBlockerWindow</name>
    <message>
        <source>Desktop</source>
        <translation>Schreibtisch</translation>
    </message>
</context>
<context>
    <name>VEDomainFile</name>
    <message>
        <source>the disk is full</source>
        <translation>das Speichermedium ist voll</translation>
    </message>
    <message>
        <source>the disk is read-only</source>
        <translation>das Speichermedium ist schreibgeschützt</translation>
    </message>
    <message>
        <source>permission denied</source>
        <translation>Zugriff verweigert</translation>
    </message>
</context>
<context>
    <name>VEDragBarMenuItem</name>
    <message>
        <source>Strip Handle</source>
        <translation>Leistengriff</translation>
    </message>
</context>
<context>
    <name>VEGeneralPane</name>
    <message>
        <source>Start Velmora when I log in</source>
        <translation>Velmora bei der Anmeldung starten</translation>
    </message>
    <message>
        <source>Show the strip</source>
        <translation>Die Leiste zeigen</translation>
    </message>
    <message>
        <source>In a bar along the top of the screen</source>
        <translation>In einer Leiste am oberen Bildschirmrand</translation>
    </message>
    <message>
        <source>In a floating control strip at the screen&apos;s edge</source>
        <translation>In einer schwebenden Leiste am Bildschirmrand</translation>
    </message>
    <message>
        <source>Collapse the control strip when the pointer leaves it</source>
        <translation>Leiste einklappen, wenn der Zeiger sie verlässt</translation>
    </message>
    <message>
        <source>File viewer:</source>
        <translation>Dateibetrachter:</translation>
    </message>
    <message>
        <source>Velmora Home Page</source>
        <translation>Webseite</translation>
    </message>
    <message>
        <source>Report a Bug...</source>
        <translation>Fehler melden...</translation>
    </message>
    <message>
        <source>Remove Old Velmora...</source>
        <translation>Altes Velmora entfernen...</translation>
    </message>
    <message>
        <source>Quit Velmora</source>
        <translation>Velmora beenden</translation>
    </message>
    <message>
        <source>File Manager</source>
        <translation>Dateiverwaltung</translation>
    </message>
    <message>
        <source>Select Application...</source>
        <translation>Programm auswählen...</translation>
    </message>
    <message>
        <source>Set Viewer Application</source>
        <translation>Betrachterprogramm festlegen</translation>
    </message>
    <message>
        <source>Set</source>
        <translation>Festlegen</translation>
    </message>
    <message>
        <source>Applications (*.desktop *.app)</source>
        <translation>Programme (*.desktop *.app)</translation>
    </message>
    <message>
        <source>Velmora Uninstall</source>
        <translation>Velmora deinstallieren</translation>
    </message>
    <message>
        <source>Velmora has been successfully uninstalled.</source>
        <translation>Velmora wurde erfolgreich deinstalliert.</translation>
    </message>
    <message>
        <source>Velmora Not Found</source>
        <translation>Velmora nicht gefunden</translation>
    </message>
    <message>
        <source>No previous installations of Velmora could be found.</source>
        <translation>Es wurden keine früheren Velmora-Installationen gefunden.</translation>
    </message>
    <message>
        <source>Check for a newer version when Velmora starts</source>
        <translation>Beim Start von Velmora nach einer neueren Version suchen</translation>
    </message>
    <message>
        <source>%1 (default)</source>
        <translation>%1 (Standard)</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>VEHideToggleMenuItem</name>
    <message>
        <source>Auto-Hide Button</source>
        <translation>Knopf zum Ausblenden</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Keines</translation>
    </message>
    <message>
        <source>Hot key:</source>
        <translation>Tastenkürzel:</translation>
    </message>
    <message>
        <source>Bringing the file manager to the front hides the others</source>
        <translation>Holt man die Dateiverwaltung nach vorne, werden die anderen ausgeblendet</translation>
    </message>
    <message>
        <source>Desktop</source>
        <translation>Schreibtisch</translation>
    </message>
</context>
<context>
    <name>VEInstaller</name>
    <message>
        <source>The Velmora beside the updater (“%1”) is incomplete or cannot be read. Please get the release again and try again.</source>
        <translation>Das Velmora neben dem Aktualisierungsprogramm („%1“) ist unvollständig oder nicht lesbar. Bitte laden Sie die Version erneut herunter und versuchen Sie es noch einmal.</translation>
    </message>
    <message>
        <source>Please ensure that the destination folder you are installing to (“%1”) is write-able and try again.</source>
        <translation>Bitte stellen Sie sicher, dass der Zielordner der Installation („%1“) beschreibbar ist, und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>“%1” is in the way and is not a copy of Velmora. Please move it elsewhere and try again.</source>
        <translation>„%1“ ist im Weg und ist keine Kopie von Velmora. Bitte verschieben Sie es an einen anderen Ort und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>The disk that holds “%1” is full. Please make room on it and try again.</source>
        <translation>Das Speichermedium mit „%1“ ist voll. Bitte schaffen Sie Platz und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>Velmora could not be copied into “%1”. Please try again.</source>
        <translation>Velmora konnte nicht nach „%1“ kopiert werden. Bitte versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>Velmora could not be copied into “%1” (%2). Please try again.</source>
        <translation>Velmora konnte nicht nach „%1“ kopiert werden (%2). Bitte versuchen Sie es erneut.</translation>
    </message>
</context>
<context>
    <name>VEListMenuItem</name>
    <message>
        <source>No Files Found</source>
        <translation>Keine Dateien gefunden</translation>
    </message>
</context>
<context>
    <name>VEListMenuPrefsPane</name>
    <message>
        <source>Files</source>
        <translation>Dateien</translation>
    </message>
    <message>
        <source>Title:</source>
        <translation>Titel:</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Keines</translation>
    </message>
    <message>
        <source>Icon:</source>
        <translation>Symbol:</translation>
    </message>
    <message>
        <source>Remove Icon</source>
        <translation>Symbol entfernen</translation>
    </message>
    <message>
        <source>Add Files...</source>
        <translation>Dateien hinzufügen...</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Add Separator</source>
        <translation>Trennlinie hinzufügen</translation>
    </message>
    <message>
        <source>Icon size:</source>
        <translation>Symbolgröße:</translation>
    </message>
    <message>
        <source>Small</source>
        <translation>Klein</translation>
    </message>
    <message>
        <source>Large</source>
        <translation>Groß</translation>
    </message>
    <message>
        <source>Show folder contents in the menu</source>
        <translation>Ordnerinhalte im Menü zeigen</translation>
    </message>
    <message>
        <source>Show file name extensions</source>
        <translation>Dateinamenerweiterungen zeigen</translation>
    </message>
    <message>
        <source>Run scripts instead of opening them</source>
        <translation>Skripte ausführen statt öffnen</translation>
    </message>
    <message>
        <source>Add Files</source>
        <translation>Dateien hinzufügen</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Hinzufügen</translation>
    </message>
    <message>
        <source>Icon</source>
        <translation>Symbol</translation>
    </message>
</context>
<context>
    <name>VEMenuItemsDrop</name>
    <message>
        <source>Add Velmora Plugin</source>
        <translation>Velmora-Erweiterung hinzufügen</translation>
    </message>
    <message>
        <source>Would you like to add the plugin &apos;%1&apos; to your menu items?</source>
        <translation>Möchten Sie die Erweiterung „%1“ zu Ihren Menüobjekten hinzufügen?</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Add menu item</source>
        <translation>Menüobjekt hinzufügen</translation>
    </message>
    <message>
        <source>Would you like to create a multi-item shortcut or a drop-down menu for the %1 files?</source>
        <translation>Möchten Sie für die %1 Dateien einen Sammelknopf oder ein Aufklappmenü erstellen?</translation>
    </message>
    <message>
        <source>Shortcut</source>
        <translation>Knopf</translation>
    </message>
    <message>
        <source>Drop-down menu</source>
        <translation>Aufklappmenü</translation>
    </message>
</context>
<context>
    <name>VEMenuItemsModel</name>
    <message>
        <source>Item</source>
        <translation>Objekt</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>No Name</source>
        <translation>Ohne Namen</translation>
    </message>
    <message>
        <source>On</source>
        <translation>Ein</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Aus</translation>
    </message>
</context>
<context>
    <name>VEMenuItemsPane</name>
    <message>
        <source>Add...</source>
        <translation>Hinzufügen...</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Drag rows to reorder the strip. Drop files, folders or plugins here to make new items.</source>
        <translation>Ziehen Sie Zeilen, um die Leiste neu anzuordnen. Legen Sie Dateien, Ordner oder Erweiterungen hier ab, um neue Objekte zu erstellen.</translation>
    </message>
    <message>
        <source>Get More Plugins...</source>
        <translation>Weitere Erweiterungen...</translation>
    </message>
    <message>
        <source>On</source>
        <translation>Ein</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Aus</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>This item has no settings.</source>
        <translation>Dieses Objekt hat keine Einstellungen.</translation>
    </message>
    <message>
        <source>Add Menu Item</source>
        <translation>Menüobjekt hinzufügen</translation>
    </message>
    <message>
        <source>Choose the kind of item to add:</source>
        <translation>Wählen Sie die Art des neuen Objekts:</translation>
    </message>
    <message>
        <source>Drop-down menu of files and folders</source>
        <translation>Aufklappmenü mit Dateien und Ordnern</translation>
    </message>
    <message>
        <source>Shortcut button that opens or runs files</source>
        <translation>Knopf, der Dateien öffnet oder ausführt</translation>
    </message>
    <message>
        <source>Separator</source>
        <translation>Trennlinie</translation>
    </message>
    <message>
        <source>Plugin...</source>
        <translation>Erweiterung...</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Hinzufügen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Remove menu Item</source>
        <translation>Menüobjekt entfernen</translation>
    </message>
    <message>
        <source>Are you sure you want to permanently remove the item &apos;%1&apos;?</source>
        <translation>Möchten Sie das Objekt „%1“ wirklich endgültig entfernen?</translation>
    </message>
    <message>
        <source>Add Plugin</source>
        <translation>Erweiterung hinzufügen</translation>
    </message>
    <message>
        <source>Velmora plugins (*.vlplug)</source>
        <translation>Velmora-Erweiterungen (*.vlplug)</translation>
    </message>
    <message>
        <source>Could not find a valid Velmora plugin.</source>
        <translation>Es wurde keine gültige Velmora-Erweiterung gefunden.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>The plugin “%1” was not added</source>
        <translation>Die Erweiterung „%1“ wurde nicht hinzugefügt</translation>
    </message>
    <message>
        <source>Velmora does not add it because %1.</source>
        <translation>Velmora fügt sie nicht hinzu, denn %1.</translation>
    </message>
    <message>
        <source>%1 Updated</source>
        <translation>%1 aktualisiert</translation>
    </message>
    <message>
        <source>Velmora will now relaunch.</source>
        <translation>Velmora wird jetzt neu gestartet.</translation>
    </message>
    <message>
        <source>The plugin “%1” cannot be loaded</source>
        <translation>Die Erweiterung „%1“ kann nicht geladen werden</translation>
    </message>
    <message>
        <source>Velmora cannot load it because %1.</source>
        <translation>Velmora kann sie nicht laden, denn %1.</translation>
    </message>
</context>
<context>
    <name>VEPluginBundles</name>
    <message>
        <source>it is not a folder</source>
        <translation>sie ist kein Ordner</translation>
    </message>
    <message>
        <source>it does not exist</source>
        <translation>sie existiert nicht</translation>
    </message>
    <message>
        <source>it holds no plugin library (%1.so)</source>
        <translation>sie enthält keine Erweiterungsbibliothek (%1.so)</translation>
    </message>
    <message>
        <source>its library %1 is a link to a file that does not exist</source>
        <translation>ihre Bibliothek %1 verweist auf eine Datei, die nicht existiert</translation>
    </message>
    <message>
        <source>its library %1 is a link to a file outside the bundle</source>
        <translation>ihre Bibliothek %1 verweist auf eine Datei außerhalb des Pakets</translation>
    </message>
    <message>
        <source>its library %1 is not a file</source>
        <translation>ihre Bibliothek %1 ist keine Datei</translation>
    </message>
    <message>
        <source>its library %1 is not a Qt plugin</source>
        <translation>ihre Bibliothek %1 ist keine Qt-Erweiterung</translation>
    </message>
    <message>
        <source>its library %1 names no plugin interface</source>
        <translation>ihre Bibliothek %1 nennt keine Erweiterungsschnittstelle</translation>
    </message>
    <message>
        <source>its library %1 is a plugin of another kind (%2), not a Velmora plugin</source>
        <translation>ihre Bibliothek %1 ist eine Erweiterung anderer Art (%2), keine Velmora-Erweiterung</translation>
    </message>
</context>
<context>
    <name>VEPluginMenuItem</name>
    <message>
        <source>its library does not load: %1</source>
        <translation>ihre Bibliothek lässt sich nicht laden: %1</translation>
    </message>
    <message>
        <source>its plugin does not implement the Velmora plugin interface</source>
        <translation>ihre Erweiterung setzt die Velmora-Erweiterungsschnittstelle nicht um</translation>
    </message>
</context>
<context>
    <name>VEPreferencesController</name>
    <message>
        <source>General Settings</source>
        <translation>Allgemein</translation>
    </message>
    <message>
        <source>Menu Items</source>
        <translation>Menüobjekte</translation>
    </message>
    <message>
        <source>Velmora Preferences</source>
        <translation>Velmora-Einstellungen</translation>
    </message>
</context>
<context>
    <name>VEPreferencesMenuItem</name>
    <message>
        <source>Velmora Preferences</source>
        <translation>Velmora-Einstellungen</translation>
    </message>
    <message>
        <source>The preferences button opens this window from the strip.

You can also open it by starting Velmora again while it runs.</source>
        <translation>Der Einstellungsknopf öffnet dieses Fenster aus der Leiste.

Sie können es auch öffnen, indem Sie Velmora erneut starten, während es läuft.</translation>
    </message>
    <message>
        <source>Preferences Button</source>
        <translation>Einstellungsknopf</translation>
    </message>
</context>
<context>
    <name>VESearchBarMenuItem</name>
    <message>
        <source>Icon</source>
        <translation>Symbol</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>Quick Launcher</source>
        <translation>Schnellstarter</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Suche</translation>
    </message>
    <message>
        <source>Quick Launcher Results</source>
        <translation>Ergebnisse des Schnellstarters</translation>
    </message>
    <message>
        <source>No results</source>
        <translation>Keine Treffer</translation>
    </message>
</context>
<context>
    <name>VESearchBarPrefsPane</name>
    <message>
        <source>Search these folders for applications:</source>
        <translation>Diese Ordner nach Programmen durchsuchen:</translation>
    </message>
    <message>
        <source>Search these folders for documents:</source>
        <translation>Diese Ordner nach Dokumenten durchsuchen:</translation>
    </message>
    <message>
        <source>Include recently used applications and documents</source>
        <translation>Zuletzt verwendete Programme und Dokumente einbeziehen</translation>
    </message>
    <message>
        <source>Smart results: rank matches, find words in any order and near misses, calculate</source>
        <translation>Intelligente Ergebnisse: Treffer gewichten, Wörter in beliebiger Reihenfolge und Beinahe-Treffer finden, rechnen</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>Dateien</translation>
    </message>
    <message>
        <source>Subfolders</source>
        <translation>Unterordner</translation>
    </message>
    <message>
        <source>Add…</source>
        <translation>Hinzufügen…</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Add Folders</source>
        <translation>Ordner hinzufügen</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Hinzufügen</translation>
    </message>
    <message>
        <source>Hot key:</source>
        <translation>Tastenkürzel:</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Keines</translation>
    </message>
</context>
<context>
    <name>VESeparatorMenuItem</name>
    <message>
        <source>Separator Item</source>
        <translation>Trennlinie</translation>
    </message>
</context>
<context>
    <name>VEStatusBar</name>
    <message>
        <source>Velmora Bar</source>
        <translation>Velmora-Leiste</translation>
    </message>
</context>
<context>
    <name>VEStripContextMenu</name>
    <message>
        <source>Preferences...</source>
        <translation>Einstellungen...</translation>
    </message>
    <message>
        <source>No Name</source>
        <translation>Ohne Namen</translation>
    </message>
    <message>
        <source>Remove “%1”</source>
        <translation>„%1“ entfernen</translation>
    </message>
    <message>
        <source>Expand Control Strip</source>
        <translation>Leiste ausklappen</translation>
    </message>
    <message>
        <source>Collapse Control Strip</source>
        <translation>Leiste einklappen</translation>
    </message>
    <message>
        <source>Quit Velmora</source>
        <translation>Velmora beenden</translation>
    </message>
</context>
<context>
    <name>VEVolumeMenuItem</name>
    <message>
        <source>Sound Volume</source>
        <translation>Lautstärke</translation>
    </message>
    <message>
        <source>Mute</source>
        <translation>Stumm</translation>
    </message>
    <message>
        <source>Muted</source>
        <translation>Stummgeschaltet</translation>
    </message>
    <message>
        <source>%1 %</source>
        <translation>%1 %</translation>
    </message>
    <message>
        <source>No sound output</source>
        <translation>Keine Tonausgabe</translation>
    </message>
    <message>
        <source>Volume: %1%</source>
        <translation>Lautstärke: %1 %</translation>
    </message>
    <message>
        <source>Volume: %1% (muted)</source>
        <translation>Lautstärke: %1 % (stumm)</translation>
    </message>
    <message>
        <source>Sound Settings...</source>
        <translation>Toneinstellungen...</translation>
    </message>
</context>
<context>
    <name>VEWelcomePanel</name>
    <message>
        <source>Welcome to Velmora</source>
        <translation>Willkommen bei Velmora</translation>
    </message>
    <message>
        <source>Velmora puts a strip of small tools at the top of your screen: an application switcher, a quick launcher, a clock, the volume, menus of your files and buttons that open them.</source>
        <translation>Velmora setzt eine Leiste kleiner Werkzeuge an den oberen Bildschirmrand: einen Programmumschalter, einen Schnellstarter, eine Uhr, die Lautstärke, Menüs Ihrer Dateien und Knöpfe, die sie öffnen.</translation>
    </message>
    <message>
        <source>Welcome</source>
        <translation>Willkommen</translation>
    </message>
    <message>
        <source>Your Strip</source>
        <translation>Ihre Leiste</translation>
    </message>
    <message>
        <source>The Strip</source>
        <translation>Die Leiste</translation>
    </message>
    <message>
        <source>Make It Yours</source>
        <translation>Nach Ihrem Geschmack</translation>
    </message>
    <message>
        <source>In the preferences window, which opens next, you switch items on and off, reorder them, and drop files and folders to make new menus and buttons.&lt;br&gt;&lt;br&gt;Velmora starts by itself when you log in.</source>
        <translation>Im Einstellungsfenster, das sich als Nächstes öffnet, schalten Sie Objekte ein und aus, ordnen sie neu an und legen Dateien und Ordner ab, um neue Menüs und Knöpfe zu erstellen.&lt;br&gt;&lt;br&gt;Velmora startet bei der Anmeldung von selbst.</translation>
    </message>
    <message>
        <source>Getting Started</source>
        <translation>Erste Schritte</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Zurück</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Weiter</translation>
    </message>
    <message>
        <source>The strip floats at the edge of the screen; drag its handle to move it. It can also live in a bar along the top of the screen.&lt;br&gt;&lt;br&gt;Click an item to use it; right-click the strip for its menu.</source>
        <translation>Die Leiste schwebt am Bildschirmrand; ziehen Sie an ihrem Griff, um sie zu verschieben. Sie kann auch in einer Leiste am oberen Bildschirmrand wohnen.&lt;br&gt;&lt;br&gt;Klicken Sie auf ein Objekt, um es zu benutzen; ein Rechtsklick auf die Leiste öffnet ihr Menü.</translation>
    </message>
</context>
</TS>
