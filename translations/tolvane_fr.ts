<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr" sourcelanguage="en">
<context>
    <name>Reminder</name>
    <message>
        <source>Show</source>
        <translation>Afficher</translation>
    </message>
    <message>
        <source>%1 at %2</source>
        <comment>due date, then due time</comment>
        <translation>%1 à %2</translation>
    </message>
    <message numerus="yes">
        <source>%n task(s) need your attention</source>
        <translation>
            <numerusform>%n tâche demande votre attention</numerusform>
            <numerusform>%n tâches demandent votre attention</numerusform>
        </translation>
    </message>
    <message>
        <source>Untitled task</source>
        <translation>Tâche sans titre</translation>
    </message>
    <message>
        <source>%1 (late: due %2)</source>
        <comment>title, then due moment</comment>
        <translation>%1 (en retard&#xa0;: échéance %2)</translation>
    </message>
    <message>
        <source>%1 (due %2)</source>
        <comment>title, then due moment</comment>
        <translation>%1 (échéance %2)</translation>
    </message>
    <message numerus="yes">
        <source>and %n more task(s)</source>
        <translation>
            <numerusform>et %n autre tâche</numerusform>
            <numerusform>et %n autres tâches</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>alertpage</name>
    <message numerus="yes">
        <source>%n days left</source>
        <translation>
            <numerusform>%n jour restant</numerusform>
            <numerusform>%n jours restants</numerusform>
        </translation>
    </message>
    <message>
        <source>Alerts</source>
        <translation>Alertes</translation>
    </message>
    <message>
        <source>These tasks need your attention</source>
        <translation>Ces tâches demandent votre attention</translation>
    </message>
    <message>
        <source>Title:</source>
        <translation>Titre&#xa0;:</translation>
    </message>
    <message>
        <source>For: </source>
        <extracomment>Followed by whom the task is for; keep the blank at the end.</extracomment>
        <translation>Pour&#xa0;: </translation>
    </message>
    <message>
        <source>Due: </source>
        <extracomment>Followed by the due date; keep the blank at the end.</extracomment>
        <translation>Échéance&#xa0;: </translation>
    </message>
    <message>
        <source> at </source>
        <extracomment>Between the due date and its time.</extracomment>
        <translation> à </translation>
    </message>
    <message>
        <source>TODAY!!!</source>
        <extracomment>Where the days left would be, for a task due today.</extracomment>
        <translation>AUJOURD’HUI&#xa0;!!!</translation>
    </message>
    <message>
        <source>LATE!!!!</source>
        <extracomment>Where the days left would be, for a task past its due day.</extracomment>
        <translation>EN RETARD&#xa0;!!!</translation>
    </message>
</context>
<context>
    <name>caldav::SyncRound</name>
    <message>
        <source>(untitled)</source>
        <translation>(sans titre)</translation>
    </message>
    <message>
        <source>%1 was changed both here and on the server; both versions are kept.</source>
        <translation>%1 a été modifiée ici et sur le serveur ; les deux versions sont conservées.</translation>
    </message>
    <message>
        <source>%1 was changed here and done or deleted on the server; it stays.</source>
        <translation>%1 a été modifiée ici et terminée ou supprimée sur le serveur ; elle reste.</translation>
    </message>
    <message>
        <source>%1 was deleted here and changed on the server; it stays.</source>
        <translation>%1 a été supprimée ici et modifiée sur le serveur ; elle reste.</translation>
    </message>
    <message>
        <source>The calendar is not the one of the last sync; its tasks and the list&apos;s are joined.</source>
        <translation>Le calendrier n&apos;est pas celui de la dernière synchronisation ; ses tâches et celles de la liste sont réunies.</translation>
    </message>
    <message numerus="yes">
        <source>%n recurring task(s) on the server are left alone.</source>
        <translation>
            <numerusform>%n tâche récurrente du serveur est laissée telle quelle.</numerusform>
            <numerusform>%n tâches récurrentes du serveur sont laissées telles quelles.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n item(s) on the server cannot be read as tasks and are left alone.</source>
        <translation>
            <numerusform>%n élément du serveur ne peut pas être lu comme une tâche et est laissé tel quel.</numerusform>
            <numerusform>%n éléments du serveur ne peuvent pas être lus comme des tâches et sont laissés tels quels.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n open task(s) on the server do not fit in the list; they stay on the server as they are.</source>
        <translation>
            <numerusform>%n tâche ouverte du serveur ne tient pas dans la liste ; elle reste telle quelle sur le serveur.</numerusform>
            <numerusform>%n tâches ouvertes du serveur ne tiennent pas dans la liste ; elles restent telles quelles sur le serveur.</numerusform>
        </translation>
    </message>
    <message>
        <source>Another program changed %1 meanwhile; its change is kept.</source>
        <translation>Un autre programme a modifié %1 entre-temps ; sa modification est conservée.</translation>
    </message>
</context>
<context>
    <name>frmAlerts</name>
    <message>
        <source>If project is due in, days or less</source>
        <translation>Échéance dans, jours au plus</translation>
    </message>
    <message>
        <source>Popup at Startup?</source>
        <translation>Alerte au départ&#xa0;?</translation>
    </message>
    <message>
        <source>Rule number</source>
        <translation>Numéro de règle</translation>
    </message>
    <message>
        <source>Color: %1</source>
        <translation>Couleur&#xa0;: %1</translation>
    </message>
    <message>
        <source>Colors &amp; Alerts</source>
        <translation>Couleurs et alertes</translation>
    </message>
    <message>
        <source>Rule #</source>
        <translation>Règle</translation>
    </message>
    <message>
        <source>If project is due in:</source>
        <translation>Échéance dans&#xa0;:</translation>
    </message>
    <message>
        <source>days or less,</source>
        <translation>jours au plus,</translation>
    </message>
    <message>
        <source>Change color to:</source>
        <translation>Nouvelle couleur&#xa0;:</translation>
    </message>
    <message>
        <source>&amp;Select...</source>
        <translation>C&amp;hoisir...</translation>
    </message>
    <message>
        <source>Check1</source>
        <extracomment>The box is too narrow to show its caption; the label before it asks.</extracomment>
        <translation>Alerte au départ&#xa0;?</translation>
    </message>
    <message>
        <source>yes</source>
        <translation>oui</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>&amp;Supprimer</translation>
    </message>
    <message>
        <source>&lt;</source>
        <extracomment>Shows the rule before this one.</extracomment>
        <translation>&lt;</translation>
    </message>
    <message>
        <source>&gt;</source>
        <extracomment>Shows the rule after this one.</extracomment>
        <translation>&gt;</translation>
    </message>
    <message>
        <source>&amp;New</source>
        <translation>&amp;Créer</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Annuler</translation>
    </message>
    <message>
        <source>&amp;Ok</source>
        <translation>&amp;OK</translation>
    </message>
    <message numerus="yes">
        <source>The list of rules is full: no more than %n rules can be kept.</source>
        <translation>
            <numerusform>La liste des règles est pleine&#xa0;: %n règle au plus peut être conservée.</numerusform>
            <numerusform>La liste des règles est pleine&#xa0;: %n règles au plus peuvent être conservées.</numerusform>
        </translation>
    </message>
    <message>
        <source>Previous rule</source>
        <translation>Règle précédente</translation>
    </message>
    <message>
        <source>Next rule</source>
        <translation>Règle suivante</translation>
    </message>
</context>
<context>
    <name>frmMain</name>
    <message>
        <source>Tolvane</source>
        <translation>Tolvane</translation>
    </message>
    <message>
        <source>The task list is full.<byte value="xd"/>
Tolvane keeps at most %1 tasks; delete one to make room.</source>
        <translation>La liste des tâches est pleine.<byte value="xd"/>
Tolvane conserve au plus %1&#xa0;tâches&#xa0;; supprimez-en une pour faire de la place.</translation>
    </message>
    <message>
        <source>Tolvane Beta version -0.0001a<byte value="xd"/>
Written by the Tolvane authors.<byte value="xd"/>
Thank you for keeping your deadlines with Tolvane!</source>
        <translation>Tolvane version bêta -0.0001a<byte value="xd"/>
Écrit par les auteurs de Tolvane.<byte value="xd"/>
Merci de tenir vos échéances avec Tolvane&#xa0;!</translation>
    </message>
    <message>
        <source>About...</source>
        <translation>À propos...</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Titre</translation>
    </message>
    <message>
        <source>For</source>
        <translation>Pour</translation>
    </message>
    <message>
        <source>Due</source>
        <translation>Échéance</translation>
    </message>
    <message>
        <source>&amp;Tasks</source>
        <translation>&amp;Tâches</translation>
    </message>
    <message>
        <source>&amp;New Task...</source>
        <translation>&amp;Nouvelle tâche...</translation>
    </message>
    <message>
        <source>&amp;Edit...</source>
        <translation>&amp;Modifier...</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>&amp;Supprimer</translation>
    </message>
    <message>
        <source>&amp;Undo Delete</source>
        <translation>&amp;Annuler la suppression</translation>
    </message>
    <message>
        <source>&amp;Exit</source>
        <translation>&amp;Quitter</translation>
    </message>
    <message>
        <source>&amp;Options</source>
        <translation>&amp;Options</translation>
    </message>
    <message>
        <source>&amp;Colors And Alerts</source>
        <translation>&amp;Couleurs et alertes</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Aide</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>À &amp;propos</translation>
    </message>
    <message>
        <source>&amp;submenu</source>
        <translation>&amp;Sous-menu</translation>
    </message>
    <message>
        <source>%1 could not be read.<byte value="xd"/>
%2<byte value="xd"/>
The list starts empty; saving will replace the file.</source>
        <translation>Impossible de lire %1.<byte value="xd"/>
%2<byte value="xd"/>
La liste commence vide&#xa0;; l’enregistrement remplacera le fichier.</translation>
    </message>
    <message>
        <source>%1 does not look like a task list of Tolvane.<byte value="xd"/>
%2<byte value="xd"/>
What could be read is shown; saving will replace the file.</source>
        <translation>%1 ne ressemble pas à une liste de tâches de Tolvane.<byte value="xd"/>
%2<byte value="xd"/>
Ce qui a pu être lu est affiché&#xa0;; l’enregistrement remplacera le fichier.</translation>
    </message>
    <message>
        <source>%1 ends in the middle of a task or rule, as if a program had stopped writing it halfway.<byte value="xd"/>
What could be read is shown; saving will replace the file.</source>
        <translation>%1 s’arrête au milieu d’une tâche ou d’une règle, comme si un programme s’était interrompu en l’écrivant.<byte value="xd"/>
Ce qui a pu être lu est affiché&#xa0;; l’enregistrement remplacera le fichier.</translation>
    </message>
    <message>
        <source>A save of %1 was cut off before it was complete; the file was put back as it was before that save.</source>
        <translation>L’enregistrement de %1 a été interrompu avant d’être terminé&#xa0;; le fichier a été remis tel qu’il était avant cet enregistrement.</translation>
    </message>
    <message>
        <source>%1 could not be read.<byte value="xd"/>
%2<byte value="xd"/>
The list starts empty; it cannot be saved until %1 is a file Tolvane may write.</source>
        <translation>Impossible de lire %1.<byte value="xd"/>
%2<byte value="xd"/>
La liste commence vide&#xa0;; elle ne pourra être enregistrée que lorsque %1 sera un fichier que Tolvane peut écrire.</translation>
    </message>
    <message>
        <source>%1 holds more records than Tolvane can keep (%2 tasks, %3 rules).<byte value="xd"/>
Only the first ones are shown; Tolvane asks before a save drops the rest.</source>
        <translation>%1 contient plus d’enregistrements que Tolvane ne peut en garder (%2&#xa0;tâches, %3&#xa0;règles).<byte value="xd"/>
Seuls les premiers sont affichés&#xa0;; Tolvane demande avant qu’un enregistrement ne supprime les autres.</translation>
    </message>
    <message>
        <source> at </source>
        <extracomment>Between the due date and its time in the list&apos;s Due column.</extracomment>
        <translation> à </translation>
    </message>
    <message>
        <source>&amp;Sync Now</source>
        <translation>S&amp;ynchroniser maintenant</translation>
    </message>
    <message>
        <source>&amp;Sync With Server...</source>
        <translation>Synchroniser avec un &amp;serveur...</translation>
    </message>
    <message>
        <source>The sync with the server cannot be started: a part of Tolvane is missing or damaged. Your tasks are kept here.</source>
        <translation>La synchronisation avec le serveur ne peut pas démarrer : une partie de Tolvane manque ou est endommagée. Vos tâches sont gardées ici.</translation>
    </message>
    <message>
        <source>The state of the sync with the server</source>
        <translation>L’état de la synchronisation avec le serveur</translation>
    </message>
</context>
<context>
    <name>frmStartup</name>
    <message>
        <source>Tolvane Alert!</source>
        <translation>Alerte Tolvane&#xa0;!</translation>
    </message>
    <message>
        <source>&amp;Exit</source>
        <translation>&amp;Quitter</translation>
    </message>
    <message>
        <source>&amp;Show all...</source>
        <translation>&amp;Tout afficher...</translation>
    </message>
</context>
<context>
    <name>frmSync</name>
    <message>
        <source>Sync With Server</source>
        <translation>Synchroniser avec un serveur</translation>
    </message>
    <message>
        <source>&amp;Server address:</source>
        <translation>Adresse du &amp;serveur :</translation>
    </message>
    <message>
        <source>https://dav.example.org/</source>
        <translation>https://dav.example.org/</translation>
    </message>
    <message>
        <source>&amp;User name:</source>
        <translation>Nom d’&amp;utilisateur :</translation>
    </message>
    <message>
        <source>&amp;Password:</source>
        <translation>Mot de &amp;passe :</translation>
    </message>
    <message>
        <source>Co&amp;nnect</source>
        <translation>Se co&amp;nnecter</translation>
    </message>
    <message>
        <source>Ca&amp;lendar:</source>
        <translation>Ca&amp;lendrier :</translation>
    </message>
    <message>
        <source>Connection</source>
        <translation>Connexion</translation>
    </message>
    <message>
        <source>&amp;Remove</source>
        <translation>&amp;Retirer</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Annuler</translation>
    </message>
    <message>
        <source>&amp;Ok</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>Ends the sync; the tasks here and on the server stay as they are</source>
        <translation>Arrête la synchronisation ; les tâches ici et sur le serveur restent telles quelles</translation>
    </message>
    <message>
        <source>Server address</source>
        <translation>Adresse du serveur</translation>
    </message>
    <message>
        <source>User name</source>
        <translation>Nom d’utilisateur</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Mot de passe</translation>
    </message>
    <message>
        <source>Calendar</source>
        <translation>Calendrier</translation>
    </message>
    <message>
        <source>The server address is no web address; it starts with https://.</source>
        <translation>L’adresse du serveur n’est pas une adresse web ; elle commence par https://.</translation>
    </message>
    <message>
        <source>Connecting...</source>
        <translation>Connexion...</translation>
    </message>
    <message>
        <source>A new calendar named &quot;Tolvane&quot;</source>
        <translation>Un nouveau calendrier nommé « Tolvane »</translation>
    </message>
    <message numerus="yes">
        <source>Found %n calendar(s) for tasks. Choose the one to keep your tasks in, then Ok.</source>
        <translation>
            <numerusform>%n calendrier de tâches trouvé. Choisissez celui où garder vos tâches, puis OK.</numerusform>
            <numerusform>%n calendriers de tâches trouvés. Choisissez celui où garder vos tâches, puis OK.</numerusform>
        </translation>
    </message>
    <message>
        <source>The server holds no calendar for tasks that you may write, and none can be made here.</source>
        <translation>Le serveur n’a aucun calendrier de tâches où vous pouvez écrire, et aucun ne peut être créé ici.</translation>
    </message>
    <message>
        <source>This system does not trust the certificate of %1.<byte value="xd"/>
Its SHA-256 fingerprint is<byte value="xd"/>
%2<byte value="xd"/>
Trust it only if it is your server&apos;s own fingerprint. Trust this certificate?</source>
        <translation>Ce système ne fait pas confiance au certificat de %1.<byte value="xd"/>
Son empreinte SHA-256 est<byte value="xd"/>
%2<byte value="xd"/>
Ne lui faites confiance que si c’est l’empreinte de votre propre serveur. Faire confiance à ce certificat ?</translation>
    </message>
    <message>
        <source>The certificate was not trusted; nothing was sent to the server.</source>
        <translation>Le certificat n’a pas été accepté ; rien n’a été envoyé au serveur.</translation>
    </message>
    <message>
        <source>The server refused this user name or password.</source>
        <translation>Le serveur a refusé ce nom d’utilisateur ou ce mot de passe.</translation>
    </message>
    <message>
        <source>The server cannot be reached. Check the address and the network.</source>
        <translation>Le serveur est injoignable. Vérifiez l’adresse et le réseau.</translation>
    </message>
    <message>
        <source>Without https:// the password would cross the network readable; only a server on this machine is reached over http://.</source>
        <translation>Sans https://, le mot de passe traverserait le réseau en clair ; seul un serveur sur cette machine est joint par http://.</translation>
    </message>
    <message>
        <source>No calendar service answered at this address.</source>
        <translation>Aucun service de calendrier n’a répondu à cette adresse.</translation>
    </message>
    <message>
        <source>Making the calendar &quot;Tolvane&quot;...</source>
        <translation>Création du calendrier « Tolvane »...</translation>
    </message>
    <message>
        <source>The calendar could not be made.</source>
        <translation>Le calendrier n’a pas pu être créé.</translation>
    </message>
    <message>
        <source>The account could not be saved.</source>
        <translation>Le compte n’a pas pu être enregistré.</translation>
    </message>
    <message>
        <source>Stop syncing with %1?<byte value="xd"/>
The tasks here and on the server stay as they are.</source>
        <translation>Arrêter la synchronisation avec %1 ?<byte value="xd"/>
Les tâches ici et sur le serveur restent telles quelles.</translation>
    </message>
    <message>
        <source>The account could not be removed: %1 cannot be deleted.</source>
        <translation>Le compte n’a pas pu être retiré : %1 ne peut pas être supprimé.</translation>
    </message>
</context>
<context>
    <name>frmTask</name>
    <message>
        <source>Title</source>
        <translation>Titre</translation>
    </message>
    <message>
        <source>For</source>
        <translation>Pour</translation>
    </message>
    <message>
        <source>Due day</source>
        <translation>Jour d’échéance</translation>
    </message>
    <message>
        <source>Due month</source>
        <translation>Mois d’échéance</translation>
    </message>
    <message>
        <source>Due year</source>
        <translation>Année d’échéance</translation>
    </message>
    <message>
        <source>Time hour</source>
        <translation>Heures d’échéance</translation>
    </message>
    <message>
        <source>Time minute</source>
        <translation>Minutes d’échéance</translation>
    </message>
    <message>
        <source>Time second</source>
        <translation>Secondes d’échéance</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>New / Edit task</source>
        <translation>Éditer une tâche</translation>
    </message>
    <message>
        <source>Title:</source>
        <translation>Titre&#xa0;:</translation>
    </message>
    <message>
        <source>For:</source>
        <translation>Pour&#xa0;:</translation>
    </message>
    <message>
        <source>Due:</source>
        <translation>Date&#xa0;:</translation>
    </message>
    <message>
        <source>January</source>
        <translation>janvier</translation>
    </message>
    <message>
        <source>February</source>
        <translation>février</translation>
    </message>
    <message>
        <source>March</source>
        <translation>mars</translation>
    </message>
    <message>
        <source>April</source>
        <translation>avril</translation>
    </message>
    <message>
        <source>May</source>
        <translation>mai</translation>
    </message>
    <message>
        <source>June</source>
        <translation>juin</translation>
    </message>
    <message>
        <source>July</source>
        <translation>juillet</translation>
    </message>
    <message>
        <source>August</source>
        <translation>août</translation>
    </message>
    <message>
        <source>September</source>
        <translation>septembre</translation>
    </message>
    <message>
        <source>October</source>
        <translation>octobre</translation>
    </message>
    <message>
        <source>November</source>
        <translation>novembre</translation>
    </message>
    <message>
        <source>December</source>
        <translation>décembre</translation>
    </message>
    <message>
        <source>(yyyy)</source>
        <translation>(aaaa)</translation>
    </message>
    <message>
        <source>Time:</source>
        <translation>Heure&#xa0;:</translation>
    </message>
    <message>
        <source>:</source>
        <extracomment>Between the hour, the minute and the second of the due time.</extracomment>
        <translation>:</translation>
    </message>
    <message>
        <source>Description:</source>
        <translation>Description&#xa0;:</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Annuler</translation>
    </message>
    <message>
        <source>&amp;Ok</source>
        <translation>&amp;OK</translation>
    </message>
</context>
<context>
    <name>listaccessible</name>
    <message>
        <source>Tasks</source>
        <translation>Tâches</translation>
    </message>
    <message>
        <source>due today</source>
        <translation>échéance aujourd’hui</translation>
    </message>
    <message>
        <source>due in 1 day</source>
        <translation>échéance dans 1&#xa0;jour</translation>
    </message>
    <message>
        <source>due in %1 days</source>
        <translation>échéance dans %1&#xa0;jours</translation>
    </message>
    <message>
        <source>1 day overdue</source>
        <translation>en retard de 1&#xa0;jour</translation>
    </message>
    <message>
        <source>%1 days overdue</source>
        <translation>en retard de %1&#xa0;jours</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>alert rule %1</source>
        <translation>règle d’alerte %1</translation>
    </message>
    <message>
        <source>no alert rule</source>
        <translation>aucune règle d’alerte</translation>
    </message>
    <message>
        <source>popup at startup</source>
        <translation>fenêtre d’alerte au démarrage</translation>
    </message>
    <message>
        <source>empty</source>
        <translation>vide</translation>
    </message>
    <message>
        <source>sorted by %1, descending</source>
        <translation>trié par colonne «&#xa0;%1&#xa0;», décroissant</translation>
    </message>
    <message>
        <source>sorted by %1, ascending</source>
        <translation>trié par colonne «&#xa0;%1&#xa0;», croissant</translation>
    </message>
</context>
<context>
    <name>messages</name>
    <message>
        <source>Tolvane</source>
        <translation>Tolvane</translation>
    </message>
    <message>
        <source>%1 could not be saved.<byte value="xd"/>
%2</source>
        <translation>Impossible d’enregistrer %1.<byte value="xd"/>
%2</translation>
    </message>
    <message>
        <source>It holds more records than Tolvane can keep.</source>
        <translation>Le fichier contient plus d’enregistrements que Tolvane ne peut en conserver.</translation>
    </message>
    <message>
        <source>%1 could not be read again.<byte value="xd"/>
%2<byte value="xd"/>
The list stays as it was, and the next save writes it back.</source>
        <translation>Impossible de relire %1.<byte value="xd"/>
%2<byte value="xd"/>
La liste reste telle qu’elle était, et le prochain enregistrement la réécrira.</translation>
    </message>
    <message>
        <source>%1 had been changed by another program; your change was saved on top of it.</source>
        <translation>%1 avait été modifié par un autre programme&#xa0;; votre modification a été enregistrée par-dessus.</translation>
    </message>
    <message>
        <source>Another program has put a file in place of %1 that is not a task list.<byte value="xd"/>
%2<byte value="xd"/>
Replace it with your tasks?</source>
        <translation>Un autre programme a mis à la place de %1 un fichier qui n’est pas une liste de tâches.<byte value="xd"/>
%2<byte value="xd"/>
Le remplacer par vos tâches&#xa0;?</translation>
    </message>
    <message>
        <source>Leave It</source>
        <translation>Le laisser</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>Remplacer</translation>
    </message>
    <message>
        <source>&quot;%1&quot; was changed or removed in %2 by another program while you edited it.<byte value="xd"/>
Keep Both keeps that version and adds yours.</source>
        <translation>«&#xa0;%1&#xa0;» a été modifiée ou supprimée dans %2 par un autre programme pendant que vous la modifiiez.<byte value="xd"/>
«&#xa0;Garder les deux&#xa0;» garde cette version et ajoute la vôtre.</translation>
    </message>
    <message>
        <source>Keep Both</source>
        <translation>Garder les deux</translation>
    </message>
    <message>
        <source>Discard Mine</source>
        <translation>Abandonner la mienne</translation>
    </message>
    <message>
        <source>These characters cannot be kept in %1 and would be saved as &quot;?&quot;: %2</source>
        <translation>Ces caractères ne peuvent pas être conservés dans %1 et seraient enregistrés comme «&#xa0;?&#xa0;»&#xa0;: %2</translation>
    </message>
    <message>
        <source>Go Back</source>
        <translation>Revenir</translation>
    </message>
    <message>
        <source>Save Anyway</source>
        <translation>Enregistrer quand même</translation>
    </message>
    <message>
        <source>%1 had been changed by another program.</source>
        <translation>%1 avait été modifié par un autre programme.</translation>
    </message>
    <message numerus="yes">
        <source>Another program has emptied %1; it held %n task(s) when Tolvane last read it.<byte value="xd"/>
Write your list back, or take the file as it is now?</source>
        <translation>
            <numerusform>Un autre programme a vidé %1&#xa0;; il contenait %n&#xa0;tâche lors de la dernière lecture par Tolvane.<byte value="xd"/>
Réécrire votre liste, ou prendre le fichier tel qu’il est maintenant&#xa0;?</numerusform>
            <numerusform>Un autre programme a vidé %1&#xa0;; il contenait %n&#xa0;tâches lors de la dernière lecture par Tolvane.<byte value="xd"/>
Réécrire votre liste, ou prendre le fichier tel qu’il est maintenant&#xa0;?</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 now holds %2 of the %n task(s) it held when Tolvane last read it.<byte value="xd"/>
Write your list back, or take the file as it is now?</source>
        <translation>
            <numerusform>%1 contenait %n&#xa0;tâche lors de la dernière lecture par Tolvane&#xa0;; il en contient maintenant %2.<byte value="xd"/>
Réécrire votre liste, ou prendre le fichier tel qu’il est maintenant&#xa0;?</numerusform>
            <numerusform>%1 contenait %n&#xa0;tâches lors de la dernière lecture par Tolvane&#xa0;; il en contient maintenant %2.<byte value="xd"/>
Réécrire votre liste, ou prendre le fichier tel qu’il est maintenant&#xa0;?</numerusform>
        </translation>
    </message>
    <message>
        <source>Write My List Back</source>
        <translation>Réécrire ma liste</translation>
    </message>
    <message>
        <source>Take The File</source>
        <translation>Prendre le fichier</translation>
    </message>
    <message>
        <source>A rule you changed was changed differently in %1 by another program.<byte value="xd"/>
Keep Both keeps that version and adds yours.</source>
        <translation>Une règle que vous avez modifiée a été modifiée autrement dans %1 par un autre programme.<byte value="xd"/>
«&#xa0;Garder les deux&#xa0;» garde cette version et ajoute la vôtre.</translation>
    </message>
    <message numerus="yes">
        <source> %n task(s) you deleted had been changed there, and so kept.</source>
        <extracomment>Each of these follows the sentence before it, hence the leading blank.</extracomment>
        <translation>
            <numerusform> %n&#xa0;tâche que vous avez supprimée y avait été modifiée, et a donc été gardée.</numerusform>
            <numerusform> %n&#xa0;tâches que vous avez supprimées y avaient été modifiées, et ont donc été gardées.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source> %n task(s) you deleted had already been deleted there.</source>
        <translation>
            <numerusform> %n&#xa0;tâche que vous avez supprimée y avait déjà été supprimée.</numerusform>
            <numerusform> %n&#xa0;tâches que vous avez supprimées y avaient déjà été supprimées.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source> %n task(s) you changed had been deleted there, and so kept as you changed them.</source>
        <translation>
            <numerusform> %n&#xa0;tâche que vous avez modifiée y avait été supprimée, et a donc été gardée telle que vous l’avez modifiée.</numerusform>
            <numerusform> %n&#xa0;tâches que vous avez modifiées y avaient été supprimées, et ont donc été gardées telles que vous les avez modifiées.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 ends in the middle of a task or rule, as if the program writing it had stopped halfway; it holds %2 of the %n task(s) it held when Tolvane last read it.<byte value="xd"/>
Write your list back, or take the file as it is now?</source>
        <translation>
            <numerusform>%1 s’arrête au milieu d’une tâche ou d’une règle, comme si le programme qui l’écrivait s’était interrompu. Il contenait %n&#xa0;tâche lors de la dernière lecture par Tolvane&#xa0;; il en contient maintenant %2.<byte value="xd"/>
Réécrire votre liste, ou prendre le fichier tel qu’il est maintenant&#xa0;?</numerusform>
            <numerusform>%1 s’arrête au milieu d’une tâche ou d’une règle, comme si le programme qui l’écrivait s’était interrompu. Il contenait %n&#xa0;tâches lors de la dernière lecture par Tolvane&#xa0;; il en contient maintenant %2.<byte value="xd"/>
Réécrire votre liste, ou prendre le fichier tel qu’il est maintenant&#xa0;?</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 could not be saved yet.<byte value="xd"/>
%2<byte value="xd"/>
The change stays in the list and is saved as soon as the file can take it.</source>
        <translation>Impossible d’enregistrer %1 pour l’instant.<byte value="xd"/>
%2<byte value="xd"/>
La modification reste dans la liste et sera enregistrée dès que le fichier le permettra.</translation>
    </message>
    <message>
        <source>Your last change is not in %1: it could not be saved.<byte value="xd"/>
%2<byte value="xd"/>
Quit all the same and lose it?</source>
        <translation>Votre dernière modification n’est pas dans %1&#xa0;: elle n’a pas pu être enregistrée.<byte value="xd"/>
%2<byte value="xd"/>
Quitter quand même et la perdre&#xa0;?</translation>
    </message>
    <message>
        <source>Stay</source>
        <translation>Rester</translation>
    </message>
    <message>
        <source>Quit Without Saving</source>
        <translation>Quitter sans enregistrer</translation>
    </message>
    <message>
        <source>%1 could not be read again.<byte value="xd"/>
%2<byte value="xd"/>
The list stays as it was; it cannot be saved until %1 is a file Tolvane may write.</source>
        <translation>Impossible de relire %1.<byte value="xd"/>
%2<byte value="xd"/>
La liste reste telle qu’elle était&#xa0;; elle ne pourra être enregistrée que lorsque %1 sera un fichier que Tolvane peut écrire.</translation>
    </message>
    <message numerus="yes">
        <source>%1 holds %n record(s) beyond what Tolvane can keep; they are shown nowhere, and saving would drop them.<byte value="xd"/>
Save all the same?</source>
        <translation>
            <numerusform>%1 contient %n&#xa0;enregistrement au-delà de ce que Tolvane peut garder&#xa0;; il n’est affiché nulle part, et l’enregistrement le supprimerait.<byte value="xd"/>
Enregistrer quand même&#xa0;?</numerusform>
            <numerusform>%1 contient %n&#xa0;enregistrements au-delà de ce que Tolvane peut garder&#xa0;; ils ne sont affichés nulle part, et l’enregistrement les supprimerait.<byte value="xd"/>
Enregistrer quand même&#xa0;?</numerusform>
        </translation>
    </message>
    <message>
        <source>Don&apos;t Save</source>
        <translation>Ne pas enregistrer</translation>
    </message>
    <message>
        <source>Save Without Them</source>
        <translation>Enregistrer sans eux</translation>
    </message>
    <message>
        <source>&quot;%1&quot;</source>
        <extracomment>The file&apos;s name in quotes, as the language quotes it.</extracomment>
        <translation>«&#xa0;%1&#xa0;»</translation>
    </message>
    <message>
        <source>It is a directory.</source>
        <translation>C’est un dossier.</translation>
    </message>
    <message>
        <source>It is not a regular file but a pipe, a device or a socket.</source>
        <translation>Ce n’est pas un fichier ordinaire, mais un tube, un périphérique ou un socket.</translation>
    </message>
    <message>
        <source>It is larger than %1 MiB, far more than a task file can be.</source>
        <translation>Il dépasse %1 Mio, bien plus qu’un fichier de tâches ne peut contenir.</translation>
    </message>
    <message>
        <source>Another program is still writing it.</source>
        <translation>Un autre programme est encore en train de l’écrire.</translation>
    </message>
    <message>
        <source>It holds no task, no rule and no section of a task file.</source>
        <translation>Il ne contient aucune tâche, aucune règle ni aucune section d’un fichier de tâches.</translation>
    </message>
    <message>
        <source>It starts with a UTF-8 byte order mark, which was skipped.</source>
        <translation>Il commence par une marque d’ordre des octets UTF-8, qui a été ignorée.</translation>
    </message>
    <message>
        <source>It ends in the middle of a record, as if its writer had not finished.</source>
        <translation>Il s’arrête au milieu d’un enregistrement, comme si son auteur n’avait pas terminé.</translation>
    </message>
    <message>
        <source>The file is read-only.</source>
        <translation>Le fichier est en lecture seule.</translation>
    </message>
    <message>
        <source>Another program changed it while it was being saved.</source>
        <translation>Un autre programme l’a modifié pendant l’enregistrement.</translation>
    </message>
    <message>
        <source>Another program has put a file there that is not a task list; it was left as it is.</source>
        <translation>Un autre programme a mis à sa place un fichier qui n’est pas une liste de tâches ; il a été laissé tel quel.</translation>
    </message>
    <message>
        <source>The task list in the file is full.</source>
        <translation>La liste de tâches du fichier est pleine.</translation>
    </message>
</context>
<context>
    <name>syncwindow::SyncWindow</name>
    <message>
        <source>Not syncing: the account cannot be read</source>
        <translation>Pas de synchronisation : le compte ne peut pas être lu</translation>
    </message>
    <message>
        <source>The sync account cannot be read, so Tolvane does not sync. Set it up again in Options &gt; Sync With Server...</source>
        <translation>Le compte de synchronisation ne peut pas être lu, Tolvane ne synchronise donc pas. Configurez-le de nouveau dans Options &gt; Synchroniser avec un serveur...</translation>
    </message>
    <message>
        <source>Syncing...</source>
        <translation>Synchronisation...</translation>
    </message>
    <message>
        <source>Not syncing: the server&apos;s password is needed (Tasks &gt; Sync Now)</source>
        <translation>Pas de synchronisation : le mot de passe du serveur manque (Tâches &gt; Synchroniser maintenant)</translation>
    </message>
    <message>
        <source>The password command of the sync account gave no password, so Tolvane does not sync.</source>
        <translation>La commande de mot de passe du compte n’a donné aucun mot de passe, Tolvane ne synchronise donc pas.</translation>
    </message>
    <message>
        <source>Sync With Server</source>
        <translation>Synchroniser avec un serveur</translation>
    </message>
    <message>
        <source>The password of %1 on %2, for this session:</source>
        <translation>Le mot de passe de %1 sur %2, pour cette session :</translation>
    </message>
    <message>
        <source>In step with the server at %1</source>
        <translation>À jour avec le serveur à %1</translation>
    </message>
    <message>
        <source>The sync with the server changed tasks on both sides; what it did:</source>
        <translation>La synchronisation avec le serveur a modifié des tâches des deux côtés ; ce qu’elle a fait :</translation>
    </message>
    <message>
        <source>Sync stopped at %1: nothing was changed here or on the server</source>
        <translation>Synchronisation arrêtée à %1 : rien n’a été modifié ici ni sur le serveur</translation>
    </message>
    <message>
        <source>The sync stopped before it changed anything: the calendar on the server lost most of its tasks since the last sync, is gone, or cannot be read. Your tasks here are as they were. Look at the calendar, then choose Tasks &gt; Sync Now.</source>
        <translation>La synchronisation s’est arrêtée avant de rien modifier : le calendrier du serveur a perdu la plupart de ses tâches depuis la dernière synchronisation, a disparu ou ne peut pas être lu. Vos tâches ici sont telles qu’elles étaient. Vérifiez le calendrier, puis choisissez Tâches &gt; Synchroniser maintenant.</translation>
    </message>
    <message>
        <source>Server unreachable: your tasks are kept here and sent when it answers</source>
        <translation>Serveur injoignable : vos tâches sont gardées ici et envoyées dès qu’il répond</translation>
    </message>
    <message>
        <source>Not syncing: the server refused the password</source>
        <translation>Pas de synchronisation : le serveur a refusé le mot de passe</translation>
    </message>
    <message>
        <source>The server refused the password of the sync account. Your tasks are kept here. Give the password again in Options &gt; Sync With Server...</source>
        <translation>Le serveur a refusé le mot de passe du compte. Vos tâches sont gardées ici. Saisissez de nouveau le mot de passe dans Options &gt; Synchroniser avec un serveur...</translation>
    </message>
    <message>
        <source>Not syncing: the server&apos;s certificate is not the one trusted</source>
        <translation>Pas de synchronisation : le certificat du serveur n’est pas celui accepté</translation>
    </message>
    <message>
        <source>The server showed a certificate that is not the one trusted for it, so nothing was sent. If the server&apos;s certificate was renewed, trust the new one in Options &gt; Sync With Server...</source>
        <translation>Le serveur a présenté un certificat qui n’est pas celui accepté pour lui, rien n’a donc été envoyé. Si son certificat a été renouvelé, acceptez le nouveau dans Options &gt; Synchroniser avec un serveur...</translation>
    </message>
    <message>
        <source>The last sync failed at %1: your tasks are kept here</source>
        <translation>La dernière synchronisation à %1 a échoué : vos tâches sont gardées ici</translation>
    </message>
    <message>
        <source>The sync with the server failed; your tasks are kept here, and it is tried again later.</source>
        <translation>La synchronisation avec le serveur a échoué ; vos tâches sont gardées ici, et elle sera retentée plus tard.</translation>
    </message>
    <message numerus="yes">
        <source>Both the calendar on the server and your list hold tasks: %n open task(s) on the server and %1 here, %2 of them alike (the same title and due).</source>
        <translation>
            <numerusform>Le calendrier du serveur et votre liste contiennent tous deux des tâches : %n tâche ouverte sur le serveur et %1 ici, dont %2 semblables (même titre et même échéance).</numerusform>
            <numerusform>Le calendrier du serveur et votre liste contiennent tous deux des tâches : %n tâches ouvertes sur le serveur et %1 ici, dont %2 semblables (même titre et même échéance).</numerusform>
        </translation>
    </message>
    <message>
        <source>Merge keeps the tasks of both, the alike ones once. Take The Server&apos;s List removes from your list the tasks that are not on the server. Send My List deletes on the server the tasks that are not in your list.</source>
        <translation>Fusionner garde les tâches des deux côtés, les semblables une seule fois. Prendre la liste du serveur retire de votre liste les tâches qui ne sont pas sur le serveur. Envoyer ma liste supprime sur le serveur les tâches qui ne sont pas dans votre liste.</translation>
    </message>
    <message>
        <source>Merge keeps the tasks of both, the alike ones once. Take The Server&apos;s List removes from your list the tasks that are not on the server. Send My List marks done on the server the tasks that are not in your list.</source>
        <translation>Fusionner garde les tâches des deux côtés, les semblables une seule fois. Prendre la liste du serveur retire de votre liste les tâches qui ne sont pas sur le serveur. Envoyer ma liste marque comme terminées sur le serveur les tâches qui ne sont pas dans votre liste.</translation>
    </message>
    <message>
        <source>Tolvane</source>
        <translation>Tolvane</translation>
    </message>
    <message>
        <source>The first sync with the server</source>
        <translation>La première synchronisation avec le serveur</translation>
    </message>
    <message>
        <source>Merge</source>
        <translation>Fusionner</translation>
    </message>
    <message>
        <source>Take The Server&apos;s List</source>
        <translation>Prendre la liste du serveur</translation>
    </message>
    <message>
        <source>Send My List</source>
        <translation>Envoyer ma liste</translation>
    </message>
    <message>
        <source>Sync progress</source>
        <translation>Progression de la synchronisation</translation>
    </message>
    <message>
        <source>Stopping the sync where both sides are whole...</source>
        <translation>Arrêt de la synchronisation là où les deux côtés sont complets...</translation>
    </message>
    <message>
        <source>Syncing with the server: %1 of %2 tasks</source>
        <translation>Synchronisation avec le serveur : %1 sur %2 tâches</translation>
    </message>
    <message>
        <source>The calendar on the server has lost most of its tasks since the last sync; your list here still holds them.<byte value="xd"/>
Send your list back to the server, or take the server&apos;s deletions?</source>
        <translation>Le calendrier du serveur a perdu la plupart de ses tâches depuis la dernière synchronisation ; votre liste ici les contient encore.<byte value="xd"/>
Renvoyer votre liste au serveur, ou prendre les suppressions du serveur ?</translation>
    </message>
    <message>
        <source>Tasks lost on the server</source>
        <translation>Tâches perdues sur le serveur</translation>
    </message>
    <message>
        <source>Send My List Back</source>
        <translation>Renvoyer ma liste</translation>
    </message>
    <message>
        <source>Take The Deletions</source>
        <translation>Prendre les suppressions</translation>
    </message>
    <message>
        <source>Leave It</source>
        <translation>Le laisser</translation>
    </message>
    <message>
        <source>Not syncing yet: both sides hold tasks. Choose how to join them with Tasks &gt; Sync Now</source>
        <translation>Pas encore de synchronisation : les deux côtés contiennent des tâches. Choisissez comment les réunir avec Tâches &gt; Synchroniser maintenant</translation>
    </message>
    <message>
        <source>Sync cancelled at %1: what it did is kept, and the next sync goes on with it</source>
        <translation>Synchronisation annulée à %1 : ce qui a été fait est gardé, et la prochaine synchronisation le poursuit</translation>
    </message>
</context>
</TS>
