<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>AppController</name>
    <message>
        <source>Velmora Installer</source>
        <translation>Programme d’installation de Velmora</translation>
    </message>
    <message>
        <source>Install Velmora %1</source>
        <translation>Installer Velmora %1</translation>
    </message>
    <message>
        <source>Velmora will be copied into the folder below and will start each time you log in. Running copies of Velmora are asked to quit, and earlier installations are replaced.</source>
        <translation>Velmora sera copié dans le dossier ci-dessous et démarrera à chaque ouverture de session. Les copies de Velmora en cours d’exécution seront invitées à quitter et les installations précédentes seront remplacées.</translation>
    </message>
    <message>
        <source>Install in:</source>
        <translation>Installer dans&#xa0;:</translation>
    </message>
    <message>
        <source>&amp;Change...</source>
        <translation>&amp;Modifier...</translation>
    </message>
    <message>
        <source>Install</source>
        <translation>Installer</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Choose Destination Folder</source>
        <translation>Choisir le dossier de destination</translation>
    </message>
    <message>
        <source>Choose</source>
        <translation>Choisir</translation>
    </message>
    <message>
        <source>Updating...</source>
        <translation>Mise à jour en cours...</translation>
    </message>
    <message>
        <source>Unable to find Velmora %1</source>
        <translation>Impossible de trouver Velmora %1</translation>
    </message>
    <message>
        <source>Please ensure that you are running this updater from its original location (the Velmora %1 disk image) and try again.</source>
        <translation>Vérifiez que vous lancez ce programme de mise à jour depuis son emplacement d’origine (l’image disque de Velmora %1), puis réessayez.</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Quitter</translation>
    </message>
    <message>
        <source>Success!</source>
        <translation>Terminé&#xa0;!</translation>
    </message>
    <message>
        <source>Update completed.</source>
        <translation>Mise à jour terminée.</translation>
    </message>
    <message>
        <source>Unable to install Velmora %1</source>
        <translation>Impossible d’installer Velmora %1</translation>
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
        <translation>Turquoise</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>Bleu</translation>
    </message>
    <message>
        <source>Gold</source>
        <translation>Or</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>Vert</translation>
    </message>
    <message>
        <source>Pink</source>
        <translation>Rose</translation>
    </message>
    <message>
        <source>Purple</source>
        <translation>Violet</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>Rouge</translation>
    </message>
    <message>
        <source>Silver</source>
        <translation>Argent</translation>
    </message>
    <message>
        <source>Yellow</source>
        <translation>Jaune</translation>
    </message>
</context>
<context>
    <name>VEActionMenuPrefsPane</name>
    <message>
        <source>Open</source>
        <translation>Ouvrir</translation>
    </message>
    <message>
        <source>Launch</source>
        <translation>Lancer</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Quitter</translation>
    </message>
    <message>
        <source>Hide</source>
        <translation>Masquer</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>Afficher</translation>
    </message>
    <message>
        <source>Switch To</source>
        <translation>Basculer vers</translation>
    </message>
    <message>
        <source>Run Script</source>
        <translation>Exécuter le script</translation>
    </message>
    <message>
        <source>Current Application</source>
        <translation>Application active</translation>
    </message>
    <message>
        <source>All Running Applications</source>
        <translation>Toutes les applications ouvertes</translation>
    </message>
    <message>
        <source>All Hidden Applications</source>
        <translation>Toutes les applications masquées</translation>
    </message>
    <message>
        <source>All Visible Applications</source>
        <translation>Toutes les applications visibles</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Aucune</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Nom&#xa0;:</translation>
    </message>
    <message>
        <source>Button:</source>
        <translation>Bouton&#xa0;:</translation>
    </message>
    <message>
        <source>Color:</source>
        <translation>Couleur&#xa0;:</translation>
    </message>
    <message>
        <source>First:</source>
        <translation>D’abord&#xa0;:</translation>
    </message>
    <message>
        <source>Then:</source>
        <translation>Puis&#xa0;:</translation>
    </message>
    <message>
        <source>Add an Action</source>
        <translation>Ajouter une action</translation>
    </message>
    <message>
        <source>Remove This Action</source>
        <translation>Supprimer cette action</translation>
    </message>
    <message>
        <source>Custom Image...</source>
        <translation>Image personnalisée...</translation>
    </message>
    <message>
        <source>Add Files...</source>
        <translation>Ajouter des fichiers...</translation>
    </message>
    <message>
        <source>Add Scripts...</source>
        <translation>Ajouter des scripts...</translation>
    </message>
    <message>
        <source>Add Applications...</source>
        <translation>Ajouter des applications...</translation>
    </message>
    <message>
        <source>Remove All Files</source>
        <translation>Retirer tous les fichiers</translation>
    </message>
    <message>
        <source>Remove All Scripts</source>
        <translation>Retirer tous les scripts</translation>
    </message>
    <message>
        <source>Remove All Applications</source>
        <translation>Retirer toutes les applications</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Ajouter</translation>
    </message>
    <message>
        <source>Add Files</source>
        <translation>Ajouter des fichiers</translation>
    </message>
    <message>
        <source>Add Scripts</source>
        <translation>Ajouter des scripts</translation>
    </message>
    <message>
        <source>Add Applications</source>
        <translation>Ajouter des applications</translation>
    </message>
    <message>
        <source>Select file or image</source>
        <translation>Choisir un fichier ou une image</translation>
    </message>
    <message>
        <source>Choose</source>
        <translation>Choisir</translation>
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
        <translation>Velmora n’a pas pu enregistrer ses réglages</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; could not be written: %2. Velmora tries again at the next change; until then, changes are kept only while it runs.</source>
        <translation>Le fichier «&#xa0;%1&#xa0;» n’a pas pu être écrit&#xa0;: %2. Velmora réessaiera à la prochaine modification&#xa0;; d’ici là, les modifications ne sont conservées que tant qu’il fonctionne.</translation>
    </message>
    <message>
        <source>Add Velmora Plugin</source>
        <translation>Ajouter un module Velmora</translation>
    </message>
    <message>
        <source>Would you like to add the plugin &apos;%1&apos; to your menu items?</source>
        <translation>Voulez-vous ajouter le module «&#xa0;%1&#xa0;» à vos éléments de menu&#xa0;?</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Velmora Update</source>
        <translation>Mise à jour de Velmora</translation>
    </message>
    <message>
        <source>Velmora now has even more features!</source>
        <translation>Velmora offre désormais encore plus de fonctions&#xa0;!</translation>
    </message>
    <message>
        <source>A newer version of Velmora 3 is available. Would you like to download this free update now?</source>
        <translation>Une version plus récente de Velmora 3 est disponible. Voulez-vous télécharger cette mise à jour gratuite maintenant&#xa0;?</translation>
    </message>
    <message>
        <source>Update Now</source>
        <translation>Mettre à jour</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>Plus tard</translation>
    </message>
    <message>
        <source>Skip this Version</source>
        <translation>Ignorer cette version</translation>
    </message>
</context>
<context>
    <name>VEApplicationListModel</name>
    <message>
        <source>Files</source>
        <translation>Fichiers</translation>
    </message>
</context>
<context>
    <name>VEApplicationSwitcherMenuItem</name>
    <message>
        <source>Application Switcher</source>
        <translation>Sélecteur d’applications</translation>
    </message>
    <message>
        <source>Auto-Hide Others</source>
        <translation>Masquer automatiquement les autres</translation>
    </message>
    <message>
        <source>Hide %1</source>
        <translation>Masquer %1</translation>
    </message>
    <message>
        <source>Hide Others</source>
        <translation>Masquer les autres</translation>
    </message>
    <message>
        <source>Show All</source>
        <translation>Tout afficher</translation>
    </message>
</context>
<context>
    <name>VEApplicationSwitcherPrefsPane</name>
    <message>
        <source>Show the front application as</source>
        <translation>Afficher l’application au premier plan avec</translation>
    </message>
    <message>
        <source>Icon and name</source>
        <translation>Icône et nom</translation>
    </message>
    <message>
        <source>Icon only</source>
        <translation>Icône seule</translation>
    </message>
    <message>
        <source>Name only</source>
        <translation>Nom seul</translation>
    </message>
    <message>
        <source>Menu</source>
        <translation>Menu</translation>
    </message>
    <message>
        <source>Sort applications by name</source>
        <translation>Trier les applications par nom</translation>
    </message>
    <message>
        <source>Dim hidden applications</source>
        <translation>Estomper les applications masquées</translation>
    </message>
    <message>
        <source>Use large icons</source>
        <translation>Utiliser de grandes icônes</translation>
    </message>
    <message>
        <source>Show &quot;Auto-Hide Others&quot;</source>
        <translation>Afficher «&#xa0;Masquer automatiquement les autres&#xa0;»</translation>
    </message>
    <message>
        <source>Show the hide and show commands</source>
        <translation>Afficher les commandes Masquer et Afficher</translation>
    </message>
    <message>
        <source>Desktop</source>
        <translation>Bureau</translation>
    </message>
    <message>
        <source>Add Applications</source>
        <translation>Ajouter des applications</translation>
    </message>
    <message>
        <source>Remove Applications</source>
        <translation>Retirer des applications</translation>
    </message>
    <message>
        <source>Never hide</source>
        <translation>Ne jamais masquer</translation>
    </message>
    <message>
        <source>Don&apos;t hide others when these come to the front</source>
        <translation>Ne pas masquer les autres quand celles-ci passent au premier plan</translation>
    </message>
    <message>
        <source>Hide the desktop while auto-hiding</source>
        <translation>Masquer le bureau pendant le masquage automatique</translation>
    </message>
    <message>
        <source>Show the desktop picture</source>
        <translation>Afficher le fond d’écran</translation>
    </message>
    <message>
        <source>Show a plain colour:</source>
        <translation>Afficher une couleur unie&#xa0;:</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Ajouter</translation>
    </message>
    <message>
        <source>Plain colour</source>
        <translation>Couleur unie</translation>
    </message>
</context>
<context>
    <name>VEClockCalendarMenu</name>
    <message>
        <source>Calendar</source>
        <translation>Calendrier</translation>
    </message>
    <message>
        <source>Previous Month</source>
        <translation>Mois précédent</translation>
    </message>
    <message>
        <source>Next Month</source>
        <translation>Mois suivant</translation>
    </message>
</context>
<context>
    <name>VEClockMenuItem</name>
    <message>
        <source>Clock</source>
        <translation>Horloge</translation>
    </message>
</context>
<context>
    <name>VEClockPrefsPane</name>
    <message>
        <source>No Day</source>
        <translation>Pas de jour</translation>
    </message>
    <message>
        <source>No Date</source>
        <translation>Pas de date</translation>
    </message>
    <message>
        <source>Regular</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>Bold Time</source>
        <translation>Heure en gras</translation>
    </message>
    <message>
        <source>Bold</source>
        <translation>Gras</translation>
    </message>
    <message>
        <source>Regular, Shadow</source>
        <translation>Normal, ombré</translation>
    </message>
    <message>
        <source>Bold Time, Shadow</source>
        <translation>Heure en gras, ombré</translation>
    </message>
    <message>
        <source>Bold, Shadow</source>
        <translation>Gras, ombré</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Heure</translation>
    </message>
    <message>
        <source>24-hour clock</source>
        <translation>Format 24&#xa0;heures</translation>
    </message>
    <message>
        <source>Show seconds</source>
        <translation>Afficher les secondes</translation>
    </message>
    <message>
        <source>Show AM/PM</source>
        <translation>Afficher AM/PM</translation>
    </message>
    <message>
        <source>Flash the time separators</source>
        <translation>Faire clignoter les séparateurs</translation>
    </message>
    <message>
        <source>Custom colour:</source>
        <translation>Couleur personnalisée&#xa0;:</translation>
    </message>
    <message>
        <source>Show:</source>
        <translation>Afficher&#xa0;:</translation>
    </message>
    <message>
        <source>Font size:</source>
        <translation>Taille de police&#xa0;:</translation>
    </message>
    <message>
        <source>Style:</source>
        <translation>Style&#xa0;:</translation>
    </message>
    <message>
        <source>Chime on the hour:</source>
        <translation>Carillon à chaque heure&#xa0;:</translation>
    </message>
    <message>
        <source>Alarms</source>
        <translation>Alarmes</translation>
    </message>
    <message>
        <source>Alarm %1</source>
        <translation>Alarme %1</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Par défaut</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Aucun</translation>
    </message>
    <message>
        <source>Custom colour</source>
        <translation>Couleur personnalisée</translation>
    </message>
    <message>
        <source>Show week numbers in the calendar</source>
        <translation>Afficher les numéros de semaine dans le calendrier</translation>
    </message>
</context>
<context>
    <name>VECommandLine</name>
    <message>
        <source>Hide the strip, or show it again.</source>
        <translation>Masquer la barre, ou l’afficher de nouveau.</translation>
    </message>
    <message>
        <source>Open the quick launcher&apos;s search field.</source>
        <translation>Ouvrir le champ de recherche du lanceur rapide.</translation>
    </message>
    <message>
        <source>Turn the switcher&apos;s auto-hide-others mode on or off.</source>
        <translation>Activer ou désactiver «&#xa0;Masquer automatiquement les autres&#xa0;» du sélecteur d’applications.</translation>
    </message>
    <message>
        <source>Open the preferences window.</source>
        <translation>Ouvrir la fenêtre des préférences.</translation>
    </message>
    <message>
        <source>Quit the running copy, saving its strip.</source>
        <translation>Quitter le Velmora en cours d’exécution en enregistrant sa barre.</translation>
    </message>
    <message>
        <source>Show this help and exit.</source>
        <translation>Afficher cette aide et quitter.</translation>
    </message>
    <message>
        <source>Show the version and exit.</source>
        <translation>Afficher la version et quitter.</translation>
    </message>
    <message>
        <source>Plugin bundles (.vlplug) to add to the strip.</source>
        <translation>Paquets de modules (.vlplug) à ajouter à la barre.</translation>
    </message>
    <message>
        <source>%1: one action at a time.</source>
        <translation>%1&#xa0;: une seule action à la fois.</translation>
    </message>
    <message>
        <source>%1 takes no files.</source>
        <translation>%1 n’accepte pas de fichiers.</translation>
    </message>
    <message>
        <source>Usage: %1 [options] [files...]</source>
        <translation>Utilisation&#xa0;: %1 [options] [fichiers...]</translation>
    </message>
    <message>
        <source>A strip of small tools at the top of the screen.</source>
        <translation>Une barre de petits outils en haut de l’écran.</translation>
    </message>
    <message>
        <source>An action goes to the copy of Velmora running on this display;
when none runs, one starts (not for --quit).</source>
        <translation>Une action est transmise au Velmora qui fonctionne sur cet écran&#xa0;;
s’il n’y en a aucun, il est lancé (sauf pour --quit).</translation>
    </message>
    <message>
        <source>[files...]</source>
        <translation>[fichiers...]</translation>
    </message>
    <message>
        <source>files</source>
        <translation>fichiers</translation>
    </message>
</context>
<context>
    <name>VEControls</name>
    <message>
        <source>Add</source>
        <translation>Ajouter</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Retirer</translation>
    </message>
</context>
<context>
    <name>VEDesktopBlockerWindow</name>
    <message>
        <source>Desktop</source>
        <translation>Bureau</translation>
    </message>
</context>
<context>
    <name>VEDomainFile</name>
    <message>
        <source>the disk is full</source>
        <translation>le disque est plein</translation>
    </message>
    <message>
        <source>the disk is read-only</source>
        <translation>le disque est en lecture seule</translation>
    </message>
    <message>
        <source>permission denied</source>
        <translation>permission refusée</translation>
    </message>
</context>
<context>
    <name>VEDragBarMenuItem</name>
    <message>
        <source>Strip Handle</source>
        <translation>Poignée de la barre</translation>
    </message>
</context>
<context>
    <name>VEGeneralPane</name>
    <message>
        <source>Start Velmora when I log in</source>
        <translation>Lancer Velmora à l’ouverture de session</translation>
    </message>
    <message>
        <source>Show the strip</source>
        <translation>Afficher la barre</translation>
    </message>
    <message>
        <source>In a bar along the top of the screen</source>
        <translation>Dans une barre en haut de l’écran</translation>
    </message>
    <message>
        <source>In a floating control strip at the screen&apos;s edge</source>
        <translation>Dans une barre flottante au bord de l’écran</translation>
    </message>
    <message>
        <source>Collapse the control strip when the pointer leaves it</source>
        <translation>Replier la barre quand le pointeur la quitte</translation>
    </message>
    <message>
        <source>File viewer:</source>
        <translation>Visualiseur de fichiers&#xa0;:</translation>
    </message>
    <message>
        <source>Velmora Home Page</source>
        <translation>Site web</translation>
    </message>
    <message>
        <source>Report a Bug...</source>
        <translation>Signaler un bogue...</translation>
    </message>
    <message>
        <source>Remove Old Velmora...</source>
        <translation>Retirer l’ancien Velmora...</translation>
    </message>
    <message>
        <source>Quit Velmora</source>
        <translation>Quitter Velmora</translation>
    </message>
    <message>
        <source>File Manager</source>
        <translation>Gestionnaire de fichiers</translation>
    </message>
    <message>
        <source>Select Application...</source>
        <translation>Choisir une application...</translation>
    </message>
    <message>
        <source>Set Viewer Application</source>
        <translation>Définir l’application de visualisation</translation>
    </message>
    <message>
        <source>Set</source>
        <translation>Définir</translation>
    </message>
    <message>
        <source>Applications (*.desktop *.app)</source>
        <translation>Applications (*.desktop *.app)</translation>
    </message>
    <message>
        <source>Velmora Uninstall</source>
        <translation>Désinstallation de Velmora</translation>
    </message>
    <message>
        <source>Velmora has been successfully uninstalled.</source>
        <translation>Velmora a été désinstallé.</translation>
    </message>
    <message>
        <source>Velmora Not Found</source>
        <translation>Velmora introuvable</translation>
    </message>
    <message>
        <source>No previous installations of Velmora could be found.</source>
        <translation>Aucune installation précédente de Velmora n’a été trouvée.</translation>
    </message>
    <message>
        <source>Check for a newer version when Velmora starts</source>
        <translation>Rechercher une version plus récente au démarrage de Velmora</translation>
    </message>
    <message>
        <source>%1 (default)</source>
        <translation>%1 (par défaut)</translation>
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
        <translation>Bouton de masquage</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Aucun</translation>
    </message>
    <message>
        <source>Hot key:</source>
        <translation>Raccourci clavier&#xa0;:</translation>
    </message>
    <message>
        <source>Bringing the file manager to the front hides the others</source>
        <translation>Mettre le gestionnaire de fichiers au premier plan masque les autres</translation>
    </message>
    <message>
        <source>Desktop</source>
        <translation>Bureau</translation>
    </message>
</context>
<context>
    <name>VEInstaller</name>
    <message>
        <source>The Velmora beside the updater (“%1”) is incomplete or cannot be read. Please get the release again and try again.</source>
        <translation>Le Velmora placé à côté du programme de mise à jour («&#xa0;%1&#xa0;») est incomplet ou illisible. Téléchargez de nouveau la version, puis réessayez.</translation>
    </message>
    <message>
        <source>Please ensure that the destination folder you are installing to (“%1”) is write-able and try again.</source>
        <translation>Vérifiez que le dossier de destination de l’installation («&#xa0;%1&#xa0;») est accessible en écriture, puis réessayez.</translation>
    </message>
    <message>
        <source>“%1” is in the way and is not a copy of Velmora. Please move it elsewhere and try again.</source>
        <translation>«&#xa0;%1&#xa0;» gêne l’installation et n’est pas une copie de Velmora. Déplacez-le ailleurs, puis réessayez.</translation>
    </message>
    <message>
        <source>The disk that holds “%1” is full. Please make room on it and try again.</source>
        <translation>Le disque qui contient «&#xa0;%1&#xa0;» est plein. Libérez de l’espace, puis réessayez.</translation>
    </message>
    <message>
        <source>Velmora could not be copied into “%1”. Please try again.</source>
        <translation>Velmora n’a pas pu être copié dans «&#xa0;%1&#xa0;». Veuillez réessayer.</translation>
    </message>
    <message>
        <source>Velmora could not be copied into “%1” (%2). Please try again.</source>
        <translation>Velmora n’a pas pu être copié dans «&#xa0;%1&#xa0;» (%2). Veuillez réessayer.</translation>
    </message>
</context>
<context>
    <name>VEListMenuItem</name>
    <message>
        <source>No Files Found</source>
        <translation>Aucun fichier trouvé</translation>
    </message>
</context>
<context>
    <name>VEListMenuPrefsPane</name>
    <message>
        <source>Files</source>
        <translation>Fichiers</translation>
    </message>
    <message>
        <source>Title:</source>
        <translation>Titre&#xa0;:</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Aucune</translation>
    </message>
    <message>
        <source>Icon:</source>
        <translation>Icône&#xa0;:</translation>
    </message>
    <message>
        <source>Remove Icon</source>
        <translation>Retirer l’icône</translation>
    </message>
    <message>
        <source>Add Files...</source>
        <translation>Ajouter des fichiers...</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Retirer</translation>
    </message>
    <message>
        <source>Add Separator</source>
        <translation>Ajouter un séparateur</translation>
    </message>
    <message>
        <source>Icon size:</source>
        <translation>Taille des icônes&#xa0;:</translation>
    </message>
    <message>
        <source>Small</source>
        <translation>Petites</translation>
    </message>
    <message>
        <source>Large</source>
        <translation>Grandes</translation>
    </message>
    <message>
        <source>Show folder contents in the menu</source>
        <translation>Afficher le contenu des dossiers dans le menu</translation>
    </message>
    <message>
        <source>Show file name extensions</source>
        <translation>Afficher les extensions des noms de fichiers</translation>
    </message>
    <message>
        <source>Run scripts instead of opening them</source>
        <translation>Exécuter les scripts au lieu de les ouvrir</translation>
    </message>
    <message>
        <source>Add Files</source>
        <translation>Ajouter des fichiers</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Ajouter</translation>
    </message>
    <message>
        <source>Icon</source>
        <translation>Icône</translation>
    </message>
</context>
<context>
    <name>VEMenuItemsDrop</name>
    <message>
        <source>Add Velmora Plugin</source>
        <translation>Ajouter un module Velmora</translation>
    </message>
    <message>
        <source>Would you like to add the plugin &apos;%1&apos; to your menu items?</source>
        <translation>Voulez-vous ajouter le module «&#xa0;%1&#xa0;» à vos éléments de menu&#xa0;?</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Add menu item</source>
        <translation>Ajouter un élément de menu</translation>
    </message>
    <message>
        <source>Would you like to create a multi-item shortcut or a drop-down menu for the %1 files?</source>
        <translation>Voulez-vous créer un raccourci groupé ou un menu déroulant pour les %1 fichiers&#xa0;?</translation>
    </message>
    <message>
        <source>Shortcut</source>
        <translation>Raccourci</translation>
    </message>
    <message>
        <source>Drop-down menu</source>
        <translation>Menu déroulant</translation>
    </message>
</context>
<context>
    <name>VEMenuItemsModel</name>
    <message>
        <source>Item</source>
        <translation>Élément</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>État</translation>
    </message>
    <message>
        <source>No Name</source>
        <translation>Sans nom</translation>
    </message>
    <message>
        <source>On</source>
        <translation>Oui</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Non</translation>
    </message>
</context>
<context>
    <name>VEMenuItemsPane</name>
    <message>
        <source>Add...</source>
        <translation>Ajouter...</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Supprimer</translation>
    </message>
    <message>
        <source>Drag rows to reorder the strip. Drop files, folders or plugins here to make new items.</source>
        <translation>Faites glisser les lignes pour réordonner la barre. Déposez ici des fichiers, des dossiers ou des modules pour créer de nouveaux éléments.</translation>
    </message>
    <message>
        <source>Get More Plugins...</source>
        <translation>Obtenir d’autres modules...</translation>
    </message>
    <message>
        <source>On</source>
        <translation>Oui</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Non</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Réglages</translation>
    </message>
    <message>
        <source>This item has no settings.</source>
        <translation>Cet élément n’a pas de réglages.</translation>
    </message>
    <message>
        <source>Add Menu Item</source>
        <translation>Ajouter un élément de menu</translation>
    </message>
    <message>
        <source>Choose the kind of item to add:</source>
        <translation>Choisissez le type d’élément à ajouter&#xa0;:</translation>
    </message>
    <message>
        <source>Drop-down menu of files and folders</source>
        <translation>Menu déroulant de fichiers et de dossiers</translation>
    </message>
    <message>
        <source>Shortcut button that opens or runs files</source>
        <translation>Bouton qui ouvre ou exécute des fichiers</translation>
    </message>
    <message>
        <source>Separator</source>
        <translation>Séparateur</translation>
    </message>
    <message>
        <source>Plugin...</source>
        <translation>Module...</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Ajouter</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Remove menu Item</source>
        <translation>Supprimer l’élément de menu</translation>
    </message>
    <message>
        <source>Are you sure you want to permanently remove the item &apos;%1&apos;?</source>
        <translation>Voulez-vous vraiment supprimer définitivement l’élément «&#xa0;%1&#xa0;»&#xa0;?</translation>
    </message>
    <message>
        <source>Add Plugin</source>
        <translation>Ajouter un module</translation>
    </message>
    <message>
        <source>Velmora plugins (*.vlplug)</source>
        <translation>Modules Velmora (*.vlplug)</translation>
    </message>
    <message>
        <source>Could not find a valid Velmora plugin.</source>
        <translation>Aucun module Velmora valide n’a été trouvé.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>The plugin “%1” was not added</source>
        <translation>Le module «&#xa0;%1&#xa0;» n’a pas été ajouté</translation>
    </message>
    <message>
        <source>Velmora does not add it because %1.</source>
        <translation>Velmora ne l’ajoute pas, car %1.</translation>
    </message>
    <message>
        <source>%1 Updated</source>
        <translation>%1 mis à jour</translation>
    </message>
    <message>
        <source>Velmora will now relaunch.</source>
        <translation>Velmora va maintenant redémarrer.</translation>
    </message>
    <message>
        <source>The plugin “%1” cannot be loaded</source>
        <translation>Le module «&#xa0;%1&#xa0;» ne peut pas être chargé</translation>
    </message>
    <message>
        <source>Velmora cannot load it because %1.</source>
        <translation>Velmora ne peut pas le charger, car %1.</translation>
    </message>
</context>
<context>
    <name>VEPluginBundles</name>
    <message>
        <source>it is not a folder</source>
        <translation>ce n’est pas un dossier</translation>
    </message>
    <message>
        <source>it does not exist</source>
        <translation>il n’existe pas</translation>
    </message>
    <message>
        <source>it holds no plugin library (%1.so)</source>
        <translation>il ne contient pas de bibliothèque de module (%1.so)</translation>
    </message>
    <message>
        <source>its library %1 is a link to a file that does not exist</source>
        <translation>sa bibliothèque %1 est un lien vers un fichier qui n’existe pas</translation>
    </message>
    <message>
        <source>its library %1 is a link to a file outside the bundle</source>
        <translation>sa bibliothèque %1 est un lien vers un fichier hors du paquet</translation>
    </message>
    <message>
        <source>its library %1 is not a file</source>
        <translation>sa bibliothèque %1 n’est pas un fichier</translation>
    </message>
    <message>
        <source>its library %1 is not a Qt plugin</source>
        <translation>sa bibliothèque %1 n’est pas un module Qt</translation>
    </message>
    <message>
        <source>its library %1 names no plugin interface</source>
        <translation>sa bibliothèque %1 ne déclare aucune interface de module</translation>
    </message>
    <message>
        <source>its library %1 is a plugin of another kind (%2), not a Velmora plugin</source>
        <translation>sa bibliothèque %1 est un module d’un autre type (%2), pas un module Velmora</translation>
    </message>
</context>
<context>
    <name>VEPluginMenuItem</name>
    <message>
        <source>its library does not load: %1</source>
        <translation>sa bibliothèque ne se charge pas&#xa0;: %1</translation>
    </message>
    <message>
        <source>its plugin does not implement the Velmora plugin interface</source>
        <translation>son module n’implémente pas l’interface des modules Velmora</translation>
    </message>
</context>
<context>
    <name>VEPreferencesController</name>
    <message>
        <source>General Settings</source>
        <translation>Général</translation>
    </message>
    <message>
        <source>Menu Items</source>
        <translation>Éléments de menu</translation>
    </message>
    <message>
        <source>Velmora Preferences</source>
        <translation>Préférences de Velmora</translation>
    </message>
</context>
<context>
    <name>VEPreferencesMenuItem</name>
    <message>
        <source>Velmora Preferences</source>
        <translation>Préférences de Velmora</translation>
    </message>
    <message>
        <source>The preferences button opens this window from the strip.

You can also open it by starting Velmora again while it runs.</source>
        <translation>Le bouton des préférences ouvre cette fenêtre depuis la barre.

Vous pouvez aussi l’ouvrir en relançant Velmora pendant qu’il fonctionne.</translation>
    </message>
    <message>
        <source>Preferences Button</source>
        <translation>Bouton des préférences</translation>
    </message>
</context>
<context>
    <name>VESearchBarMenuItem</name>
    <message>
        <source>Icon</source>
        <translation>Icône</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Fichier</translation>
    </message>
    <message>
        <source>Quick Launcher</source>
        <translation>Lanceur rapide</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Ouvrir</translation>
    </message>
    <message>
        <source>Quick Launcher Results</source>
        <translation>Résultats du lanceur rapide</translation>
    </message>
    <message>
        <source>No results</source>
        <translation>Aucun résultat</translation>
    </message>
</context>
<context>
    <name>VESearchBarPrefsPane</name>
    <message>
        <source>Search these folders for applications:</source>
        <translation>Chercher des applications dans ces dossiers&#xa0;:</translation>
    </message>
    <message>
        <source>Search these folders for documents:</source>
        <translation>Chercher des documents dans ces dossiers&#xa0;:</translation>
    </message>
    <message>
        <source>Include recently used applications and documents</source>
        <translation>Inclure les applications et documents récents</translation>
    </message>
    <message>
        <source>Smart results: rank matches, find words in any order and near misses, calculate</source>
        <translation>Résultats intelligents&#xa0;: classer les correspondances, trouver les mots dans n’importe quel ordre et les correspondances approchées, calculer</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>Fichiers</translation>
    </message>
    <message>
        <source>Subfolders</source>
        <translation>Sous-dossiers</translation>
    </message>
    <message>
        <source>Add…</source>
        <translation>Ajouter…</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Retirer</translation>
    </message>
    <message>
        <source>Add Folders</source>
        <translation>Ajouter des dossiers</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Ajouter</translation>
    </message>
    <message>
        <source>Hot key:</source>
        <translation>Raccourci clavier&#xa0;:</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Aucun</translation>
    </message>
</context>
<context>
    <name>VESeparatorMenuItem</name>
    <message>
        <source>Separator Item</source>
        <translation>Séparateur</translation>
    </message>
</context>
<context>
    <name>VEStatusBar</name>
    <message>
        <source>Velmora Bar</source>
        <translation>Barre Velmora</translation>
    </message>
</context>
<context>
    <name>VEStripContextMenu</name>
    <message>
        <source>Preferences...</source>
        <translation>Préférences...</translation>
    </message>
    <message>
        <source>No Name</source>
        <translation>Sans nom</translation>
    </message>
    <message>
        <source>Remove “%1”</source>
        <translation>Retirer «&#xa0;%1&#xa0;»</translation>
    </message>
    <message>
        <source>Expand Control Strip</source>
        <translation>Déplier la barre</translation>
    </message>
    <message>
        <source>Collapse Control Strip</source>
        <translation>Replier la barre</translation>
    </message>
    <message>
        <source>Quit Velmora</source>
        <translation>Quitter Velmora</translation>
    </message>
</context>
<context>
    <name>VEVolumeMenuItem</name>
    <message>
        <source>Sound Volume</source>
        <translation>Volume sonore</translation>
    </message>
    <message>
        <source>Mute</source>
        <translation>Muet</translation>
    </message>
    <message>
        <source>Muted</source>
        <translation>Muet</translation>
    </message>
    <message>
        <source>%1 %</source>
        <translation>%1&#xa0;%</translation>
    </message>
    <message>
        <source>No sound output</source>
        <translation>Aucune sortie audio</translation>
    </message>
    <message>
        <source>Volume: %1%</source>
        <translation>Volume&#xa0;: %1&#xa0;%</translation>
    </message>
    <message>
        <source>Volume: %1% (muted)</source>
        <translation>Volume&#xa0;: %1&#xa0;% (muet)</translation>
    </message>
    <message>
        <source>Sound Settings...</source>
        <translation>Paramètres du son...</translation>
    </message>
</context>
<context>
    <name>VEWelcomePanel</name>
    <message>
        <source>Welcome to Velmora</source>
        <translation>Bienvenue dans Velmora</translation>
    </message>
    <message>
        <source>Velmora puts a strip of small tools at the top of your screen: an application switcher, a quick launcher, a clock, the volume, menus of your files and buttons that open them.</source>
        <translation>Velmora place une barre de petits outils en haut de votre écran&#xa0;: un sélecteur d’applications, un lanceur rapide, une horloge, le volume, des menus de vos fichiers et des boutons qui les ouvrent.</translation>
    </message>
    <message>
        <source>Welcome</source>
        <translation>Bienvenue</translation>
    </message>
    <message>
        <source>Your Strip</source>
        <translation>Votre barre</translation>
    </message>
    <message>
        <source>The Strip</source>
        <translation>La barre</translation>
    </message>
    <message>
        <source>Make It Yours</source>
        <translation>À votre goût</translation>
    </message>
    <message>
        <source>In the preferences window, which opens next, you switch items on and off, reorder them, and drop files and folders to make new menus and buttons.&lt;br&gt;&lt;br&gt;Velmora starts by itself when you log in.</source>
        <translation>Dans la fenêtre des préférences, qui s’ouvre ensuite, vous activez et désactivez les éléments, les réordonnez et déposez des fichiers et des dossiers pour créer de nouveaux menus et boutons.&lt;br&gt;&lt;br&gt;Velmora démarre tout seul à l’ouverture de session.</translation>
    </message>
    <message>
        <source>Getting Started</source>
        <translation>Premiers pas</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Précédent</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Suivant</translation>
    </message>
    <message>
        <source>The strip floats at the edge of the screen; drag its handle to move it. It can also live in a bar along the top of the screen.&lt;br&gt;&lt;br&gt;Click an item to use it; right-click the strip for its menu.</source>
        <translation>La barre flotte au bord de l’écran&#xa0;; faites glisser sa poignée pour la déplacer. Elle peut aussi se loger dans une barre en haut de l’écran.&lt;br&gt;&lt;br&gt;Cliquez sur un élément pour l’utiliser&#xa0;; cliquez sur la barre avec le bouton droit pour ouvrir son menu.</translation>
    </message>
</context>
</TS>
