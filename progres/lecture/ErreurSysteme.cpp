/*
 * Maps an errno value to a short French phrase through one switch, without consulting the locale.
 */
#include "ErreurSysteme.h"

#include <cerrno>

// The number comes as a parameter rather than from errno, so a caller can save it before building
// strings, which may change errno.
std::string texteErreurSysteme(int numero) {
  switch (numero) {
    case EACCES: return "permission refusée";
    case EPERM: return "opération non permise";
    case ENOENT: return "fichier ou dossier introuvable";
    case ENOTDIR: return "un élément du chemin n'est pas un dossier";
    case EISDIR: return "c'est un dossier";
    case ELOOP: return "trop de liens symboliques";
    case ENAMETOOLONG: return "nom trop long";
    case EIO: return "erreur d'entrée-sortie du disque";
    case ENXIO:
    case ENODEV: return "périphérique absent";
    case EMFILE:
    case ENFILE: return "trop de fichiers ouverts";
    case ENOMEM: return "mémoire insuffisante";
    case ENOSPC: return "plus de place sur le disque";
    case EROFS: return "système de fichiers en lecture seule";
    case ETXTBSY:
    case EBUSY: return "fichier occupé";
    case EAGAIN: return "ressource momentanément indisponible";
    case ESTALE: return "fichier réseau devenu inaccessible";
    case ETIMEDOUT: return "délai dépassé";
    case EOVERFLOW: return "fichier trop grand";
    // A number without a phrase of its own stays identifiable: 9999 gives "erreur système n°
    // 9999".
    default: return "erreur système n° " + std::to_string(numero);
  }
}
