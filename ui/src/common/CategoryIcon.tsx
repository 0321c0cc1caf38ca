// The category icons: the outline icons of the Tabler set (MIT) that the
// category keys name, in the order the icon picker shows them. Each is
// imported by itself, so the bundle carries these 76 and none of the others.
// Drawn in a 24-unit square, stroke 2, round caps and joins, in the text colour.
import IconCrosshair from '@tabler/icons-react/icons/IconCrosshair';
import IconTarget from '@tabler/icons-react/icons/IconTarget';
import IconTargetArrow from '@tabler/icons-react/icons/IconTargetArrow';
import IconFocus2 from '@tabler/icons-react/icons/IconFocus2';
import IconSwords from '@tabler/icons-react/icons/IconSwords';
import IconSword from '@tabler/icons-react/icons/IconSword';
import IconAxe from '@tabler/icons-react/icons/IconAxe';
import IconBow from '@tabler/icons-react/icons/IconBow';
import IconBomb from '@tabler/icons-react/icons/IconBomb';
import IconHelmet from '@tabler/icons-react/icons/IconHelmet';
import IconParachute from '@tabler/icons-react/icons/IconParachute';
import IconShield from '@tabler/icons-react/icons/IconShield';
import IconSkull from '@tabler/icons-react/icons/IconSkull';
import IconMilitaryRank from '@tabler/icons-react/icons/IconMilitaryRank';
import IconMilitaryAward from '@tabler/icons-react/icons/IconMilitaryAward';
import IconMedal from '@tabler/icons-react/icons/IconMedal';
import IconTrophy from '@tabler/icons-react/icons/IconTrophy';
import IconCrown from '@tabler/icons-react/icons/IconCrown';
import IconFlag from '@tabler/icons-react/icons/IconFlag';
import IconFlag3 from '@tabler/icons-react/icons/IconFlag3';
import IconTank from '@tabler/icons-react/icons/IconTank';
import IconCar from '@tabler/icons-react/icons/IconCar';
import IconMotorbike from '@tabler/icons-react/icons/IconMotorbike';
import IconPlane from '@tabler/icons-react/icons/IconPlane';
import IconHelicopter from '@tabler/icons-react/icons/IconHelicopter';
import IconShip from '@tabler/icons-react/icons/IconShip';
import IconAnchor from '@tabler/icons-react/icons/IconAnchor';
import IconRun from '@tabler/icons-react/icons/IconRun';
import IconStairsUp from '@tabler/icons-react/icons/IconStairsUp';
import IconMountain from '@tabler/icons-react/icons/IconMountain';
import IconTree from '@tabler/icons-react/icons/IconTree';
import IconTent from '@tabler/icons-react/icons/IconTent';
import IconCampfire from '@tabler/icons-react/icons/IconCampfire';
import IconMap from '@tabler/icons-react/icons/IconMap';
import IconMapPin from '@tabler/icons-react/icons/IconMapPin';
import IconRoute from '@tabler/icons-react/icons/IconRoute';
import IconRoad from '@tabler/icons-react/icons/IconRoad';
import IconCompass from '@tabler/icons-react/icons/IconCompass';
import IconBinoculars from '@tabler/icons-react/icons/IconBinoculars';
import IconBackpack from '@tabler/icons-react/icons/IconBackpack';
import IconFirstAidKit from '@tabler/icons-react/icons/IconFirstAidKit';
import IconBiohazard from '@tabler/icons-react/icons/IconBiohazard';
import IconRadioactive from '@tabler/icons-react/icons/IconRadioactive';
import IconGhost from '@tabler/icons-react/icons/IconGhost';
import IconGhost2 from '@tabler/icons-react/icons/IconGhost2';
import IconEyeOff from '@tabler/icons-react/icons/IconEyeOff';
import IconEye from '@tabler/icons-react/icons/IconEye';
import IconPuzzle from '@tabler/icons-react/icons/IconPuzzle';
import IconBrain from '@tabler/icons-react/icons/IconBrain';
import IconDice from '@tabler/icons-react/icons/IconDice';
import IconDeviceGamepad2 from '@tabler/icons-react/icons/IconDeviceGamepad2';
import IconBallFootball from '@tabler/icons-react/icons/IconBallFootball';
import IconKarate from '@tabler/icons-react/icons/IconKarate';
import IconHexagons from '@tabler/icons-react/icons/IconHexagons';
import IconRobot from '@tabler/icons-react/icons/IconRobot';
import IconSkateboarding from '@tabler/icons-react/icons/IconSkateboarding';
import IconBarbell from '@tabler/icons-react/icons/IconBarbell';
import IconStopwatch from '@tabler/icons-react/icons/IconStopwatch';
import IconHourglass from '@tabler/icons-react/icons/IconHourglass';
import IconBolt from '@tabler/icons-react/icons/IconBolt';
import IconFlame from '@tabler/icons-react/icons/IconFlame';
import IconSnowflake from '@tabler/icons-react/icons/IconSnowflake';
import IconKey from '@tabler/icons-react/icons/IconKey';
import IconLock from '@tabler/icons-react/icons/IconLock';
import IconUsers from '@tabler/icons-react/icons/IconUsers';
import IconUsersGroup from '@tabler/icons-react/icons/IconUsersGroup';
import IconUser from '@tabler/icons-react/icons/IconUser';
import IconBuildingFortress from '@tabler/icons-react/icons/IconBuildingFortress';
import IconHome from '@tabler/icons-react/icons/IconHome';
import IconConfetti from '@tabler/icons-react/icons/IconConfetti';
import IconMoodHappy from '@tabler/icons-react/icons/IconMoodHappy';
import IconStar from '@tabler/icons-react/icons/IconStar';
import IconHeart from '@tabler/icons-react/icons/IconHeart';
import IconTag from '@tabler/icons-react/icons/IconTag';
import IconCategory from '@tabler/icons-react/icons/IconCategory';
import IconCircleDashed from '@tabler/icons-react/icons/IconCircleDashed';

type TablerIcon = typeof IconTag;

const SET: readonly (readonly [string, TablerIcon])[] = [
  ['crosshair', IconCrosshair],
  ['target', IconTarget],
  ['target-arrow', IconTargetArrow],
  ['focus-2', IconFocus2],
  ['swords', IconSwords],
  ['sword', IconSword],
  ['axe', IconAxe],
  ['bow', IconBow],
  ['bomb', IconBomb],
  ['helmet', IconHelmet],
  ['parachute', IconParachute],
  ['shield', IconShield],
  ['skull', IconSkull],
  ['military-rank', IconMilitaryRank],
  ['military-award', IconMilitaryAward],
  ['medal', IconMedal],
  ['trophy', IconTrophy],
  ['crown', IconCrown],
  ['flag', IconFlag],
  ['flag-3', IconFlag3],
  ['tank', IconTank],
  ['car', IconCar],
  ['motorbike', IconMotorbike],
  ['plane', IconPlane],
  ['helicopter', IconHelicopter],
  ['ship', IconShip],
  ['anchor', IconAnchor],
  ['run', IconRun],
  ['stairs-up', IconStairsUp],
  ['mountain', IconMountain],
  ['tree', IconTree],
  ['tent', IconTent],
  ['campfire', IconCampfire],
  ['map', IconMap],
  ['map-pin', IconMapPin],
  ['route', IconRoute],
  ['road', IconRoad],
  ['compass', IconCompass],
  ['binoculars', IconBinoculars],
  ['backpack', IconBackpack],
  ['first-aid-kit', IconFirstAidKit],
  ['biohazard', IconBiohazard],
  ['radioactive', IconRadioactive],
  ['ghost', IconGhost],
  ['ghost-2', IconGhost2],
  ['eye-off', IconEyeOff],
  ['eye', IconEye],
  ['puzzle', IconPuzzle],
  ['brain', IconBrain],
  ['dice', IconDice],
  ['device-gamepad-2', IconDeviceGamepad2],
  ['ball-football', IconBallFootball],
  ['karate', IconKarate],
  ['hexagons', IconHexagons],
  ['robot', IconRobot],
  ['skateboarding', IconSkateboarding],
  ['barbell', IconBarbell],
  ['stopwatch', IconStopwatch],
  ['hourglass', IconHourglass],
  ['bolt', IconBolt],
  ['flame', IconFlame],
  ['snowflake', IconSnowflake],
  ['key', IconKey],
  ['lock', IconLock],
  ['users', IconUsers],
  ['users-group', IconUsersGroup],
  ['user', IconUser],
  ['building-fortress', IconBuildingFortress],
  ['home', IconHome],
  ['confetti', IconConfetti],
  ['mood-happy', IconMoodHappy],
  ['star', IconStar],
  ['heart', IconHeart],
  ['tag', IconTag],
  ['category', IconCategory],
  ['circle-dashed', IconCircleDashed],
];

const BY_KEY = new Map(SET);

/** The keys of the set, in order. */
export const CATEGORY_ICONS: readonly string[] = SET.map(([key]) => key);

/** A stored icon key outside the set is drawn as "tag". */
export function shownIcon(key: string | null | undefined): string {
  return key != null && BY_KEY.has(key) ? key : 'tag';
}

export interface CategoryIconProps {
  /** The stored key; one outside the set draws as "tag". */
  icon: string | null | undefined;
  size?: number;
  className?: string;
}

/** A category's icon, for decoration: the name beside it says what it is. */
export function CategoryIcon({ icon, size = 16, className }: CategoryIconProps) {
  const key = shownIcon(icon);
  const Icon = BY_KEY.get(key)!;
  return <Icon size={size} stroke={2} className={`cat-glyph${className ? ` ${className}` : ''}`} data-icon={key} aria-hidden="true" focusable="false" />;
}
