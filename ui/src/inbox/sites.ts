// The outside sites the interface knows by address. The core keeps the same
// values in src/inbox/sites.hpp; a core test checks that the two agree.
export const SITES = {
  modSiteDomain: 'curseforge.com',
  modSitePubgSection: 'https://www.curseforge.com/pubg-battlegrounds/',
  modSiteSearch: 'https://www.curseforge.com/pubg-battlegrounds/search?search=',
  mediaAttachments: 'https://media.forgecdn.net/attachments/',
  mediaAvatars: 'https://media.forgecdn.net/avatars/',
  fileDeliveryDomain: 'forgecdn.net',
  chatDomains: ['discord.com', 'discordapp.com', 'discordapp.net'],
  // No showroom address is known yet.
  showroomDomain: '',
  showroomName: '',
} as const;
